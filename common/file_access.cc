// SPDX-License-Identifier: MIT
// Opening quote files by the host's rules, and the reasons when that fails.
#include "common/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/long_path.h"

namespace door {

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

int open_regular_file(const std::string &path, std::string &reason) {
  // Non-blocking, so that a FIFO with no writer is refused, not waited on.
  int fd = open_long(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = reason_of(errno);
    return -1;
  }
  struct stat info = {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    reason = S_ISDIR(info.st_mode) ? "a folder" : "refused as not a regular file";
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string in_folder(std::string folder, std::string_view name) {
  while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  while (name.starts_with('/')) name.remove_prefix(1);
  return folder + "/" + std::string(name);
}

std::string case_clash(const runtime::CaseClash &clash) {
  return std::to_string(clash.matches.size()) + " names differ from " + clash.name +
         " only in case; read " + clash.matches.front() + ", the first in byte order";
}

std::string why_unreadable(const std::string &path) {
  std::string reason;
  int fd = open_regular_file(path, reason);
  if (fd >= 0) close(fd);
  struct stat link;
  if (reason == "not found" && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    reason = "a symbolic link to a file that is not there";
  return reason;
}

}  // namespace door
