// SPDX-License-Identifier: MIT
// Opening quote files by the host's rules, and the reasons when that fails.
#include "door/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "door/locate.h"

namespace door {

namespace {

// Opens path with these flags; a path longer than the system takes in one
// call is reached through its folder, opened one name at a time.
int open_long(const std::string &path, int flags) {
  int fd = open(path.c_str(), flags);
  if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return -1;
  int error = 0;
  std::string folder = open_folder(path.substr(0, slash + 1), error);
  if (folder.empty()) {
    errno = error;
    return -1;
  }
  return open((folder + "/" + path.substr(slash + 1)).c_str(), flags);
}

}  // namespace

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
