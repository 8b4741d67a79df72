// SPDX-License-Identifier: MIT
// Folders on POSIX systems: opened whole when the system takes their path in
// one call, else one name at a time.
#include "common/long_path.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace door {

namespace {
constexpr size_t PluginPathRoom = 80;
}

std::string open_folder(const std::string &path, int &error) {
  // One call for a path the system takes whole, with room for a name of the
  // plug-in's 79 characters after it, as nearly every one is.
  if (!path.empty() && path.size() + PluginPathRoom < PATH_MAX) {
    int whole = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (whole >= 0) {
      close(whole);
      return path;
    }
    if (errno != ENAMETOOLONG) {
      error = errno;
      return "";
    }
  }
  int folder = open(path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  size_t start = 0;
  while (folder >= 0 && start < path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    std::string name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    int next = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    int failure = errno;
    close(folder);
    folder = next;
    errno = failure;
  }
  if (folder < 0) {
    error = errno;
    return "";
  }
  return "/proc/self/fd/" + std::to_string(folder);
}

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

}  // namespace door
