// SPDX-License-Identifier: MIT
// Opening quote files by the host's rules, and the reasons when that fails.
#include "common/file_access.h"

#include <cerrno>
#include <cstring>

#include "common/platform.h"
#include "runtime/system.h"

namespace door {

// Opens quote files and puts failures into words. open_regular_file takes a descriptor and a kind
// from open_for_reading, words errno through reason_of and closes what is no regular file;
// why_unreadable makes the same attempt only for its reason. That function compares the reason
// with "not found", so the wording here and the comparison there must change together.
std::string reason_of(int error) {
  switch (error) {
    case ENOENT:
      return "not found";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return "a folder";
    case ELOOP:
      return "a loop of symbolic links";
    case ENOTDIR:
      return "a name on its path is not a folder";
    default:
      return std::strerror(error);
  }
}

// On success reason stays as the caller passed it, which why_unreadable relies on for its empty
// answer.
int open_regular_file(const std::string &path, std::string &reason) {
  // Opened without waiting, so that a FIFO with no writer is refused, not waited on.
  FileKind kind = FileKind::Other;
  int fd = open_for_reading(path, kind);
  if (fd < 0) {
    reason = reason_of(errno);
    return -1;
  }
  if (kind != FileKind::Regular) {
    reason = kind == FileKind::Folder ? "a folder" : "refused as not a regular file";
    runtime::system::close_file(fd);
    return -1;
  }
  return fd;
}

// A name that starts with a separator still lands inside folder: "quotes//" and "/a.txt" give
// "quotes/a.txt" on POSIX.
std::string in_folder(std::string folder, std::string_view name) {
  std::string_view separators = PathSeparators;
  while (folder.size() > 1 && separators.find(folder.back()) != separators.npos) folder.pop_back();
  while (!name.empty() && separators.find(name.front()) != separators.npos) name.remove_prefix(1);
  return folder + PathSeparator + std::string(name);
}

std::string case_clash(const runtime::CaseClash &clash) {
  return std::to_string(clash.matches.size()) + " names differ from " + clash.name +
         " only in case; read " + clash.matches.front() + ", the first in byte order";
}

std::string why_unreadable(const std::string &path) {
  std::string reason;
  int fd = open_regular_file(path, reason);
  if (fd >= 0) runtime::system::close_file(fd);
  // Opening follows links, so a link without its target fails just as a missing file does; only
  // the link itself tells them apart.
  if (reason == "not found" && is_symbolic_link(path))
    reason = "a symbolic link to a file that is not there";
  return reason;
}

}  // namespace door
