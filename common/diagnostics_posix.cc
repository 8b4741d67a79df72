// SPDX-License-Identifier: MIT
// Standard error on a POSIX system: the program's name, and keeping the
// caller's line clear of messages.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "common/diagnostics.h"
#include "runtime/runtime.h"

namespace door {

std::string name_in_messages(const char *path) {
  const char *slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

bool shares_standard_error(LineHandle handle) {
  struct stat line, error;
  return fstat(static_cast<int>(handle), &line) == 0 && fstat(STDERR_FILENO, &error) == 0 &&
         line.st_dev == error.st_dev && line.st_ino == error.st_ino;
}

void keep_diagnostics_off(LineHandle caller) {
  int caller_fd = static_cast<int>(caller);
  if (!shares_standard_error(caller)) return;
  // Descriptor 2 itself is the caller's line: it stays so.
  int null = caller_fd == STDERR_FILENO ? -1 : open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) {
    runtime::silence_messages();
    return;
  }
  if (null != STDERR_FILENO) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
}

}  // namespace door
