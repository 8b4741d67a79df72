// SPDX-License-Identifier: MIT
// quote-door's calls of a POSIX system for its files.
#include "common/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/long_path.h"

namespace door {

// Answers questions about paths and open descriptors with direct POSIX calls, and keeps no state
// between them. open_closed_standard_streams has to run before other files are opened, or one of
// them could already sit on 0, 1 or 2. open_for_reading hands its caller a descriptor to close,
// while the tests that take a path open nothing.
const char *const PathSeparators = "/";
const char PathSeparator = '/';
const char *const LineHandleWord = "descriptor";

bool open_closed_standard_streams(std::string &error) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number, as the ones below are open: fd itself.
    int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null == fd) continue;
    // A descriptor other than fd means that open itself succeeded and errno tells nothing, so
    // EBADF stands in as the reason.
    error = "standard " +
            std::string(fd == 0   ? "input"
                        : fd == 1 ? "output"
                                  : "error") +
            " is closed, and /dev/null cannot be opened in its place: " +
            std::strerror(null < 0 ? errno : EBADF);
    if (null >= 0) close(null);
    return false;
  }
  return true;
}

int open_for_reading(const std::string &path, FileKind &kind) {
  int fd = open_long(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // kind is left unset here, so it may be read only when a descriptor came back.
  if (fd < 0) return -1;
  struct stat info = {};
  if (fstat(fd, &info) != 0)
    kind = FileKind::Other;
  else
    kind = S_ISREG(info.st_mode)   ? FileKind::Regular
           : S_ISDIR(info.st_mode) ? FileKind::Folder
                                   : FileKind::Other;
  // Only the opening was not to wait; reads of a regular file wait as ever.
  if (kind == FileKind::Regular) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool is_symbolic_link(const std::string &path) {
  struct stat link;
  // lstat looks at the link itself, where stat would follow it and never report one.
  return lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
}

bool is_regular_file(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool nothing_at(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

ptrdiff_t read_at(int fd, char *buffer, size_t size, uint64_t offset) {
  // pread takes its own offset, so there is no position to save and restore.
  return pread(fd, buffer, size, static_cast<off_t>(offset));
}

FileIdentity identity_of(int fd) {
  struct stat info = {};
  fstat(fd, &info);
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

std::string local_time_stamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char time[40];
  size_t length = std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%S%z", &local);
  std::string stamp(time, length);
  // strftime gives length 0 when it fails, and stepping back from the end of an empty string would
  // be invalid.
  if (stamp.size() >= 5) stamp.insert(stamp.end() - 2, ':');  // +0100 as +01:00
  return stamp;
}

void write_bytes_as_they_are(std::FILE *) {}

}  // namespace door
