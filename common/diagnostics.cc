// SPDX-License-Identifier: MIT
// One place for the lines quote-door writes on standard error.
#include "common/diagnostics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "runtime/runtime.h"

namespace door {

namespace {

std::string Name = "quote-door";

}  // namespace

void set_program_name(const char *argv0) {
  if (!argv0 || !*argv0) return;
  const char *slash = std::strrchr(argv0, '/');
  Name = slash ? slash + 1 : argv0;
}

const std::string &program_name() { return Name; }

void diagnose(const std::string &message) {
  if (runtime::messages_silenced()) return;
  std::string line = runtime::printable(Name) + ": " + runtime::printable(message) + "\n";
  std::fputs(line.c_str(), stderr);
}

void keep_diagnostics_off(int caller_fd) {
  struct stat caller, error;
  if (fstat(caller_fd, &caller) != 0 || fstat(STDERR_FILENO, &error) != 0) return;
  if (caller.st_dev != error.st_dev || caller.st_ino != error.st_ino) return;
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
