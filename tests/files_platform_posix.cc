// SPDX-License-Identifier: MIT
// The file tests' calls of a POSIX system.
#include "tests/files_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace testing_support {

LocalTimeZone::LocalTimeZone(const char *zone) {
  // The value is copied into a string of its own, since the setenv below may invalidate the
  // pointer getenv gave. An unset TZ leaves saved_ without a value, which the destructor tells
  // apart from an empty one.
  if (const char *tz = std::getenv("TZ")) saved_ = tz;
  setenv("TZ", zone, 1);
  tzset();
}

LocalTimeZone::~LocalTimeZone() {
  if (saved_)
    setenv("TZ", saved_->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

const char *const LineHandleWord = "descriptor";

std::vector<OddFile> odd_files() {
  return {{"/dev/zero", "refused as not a regular file"}, {"/proc/self/mem", "Input/output error"}};
}

const bool HasFullDevice = true;

bool make_unreadable(const std::string &path) {
  // For root the && stops before chmod, so the file keeps its mode.
  return geteuid() != 0 && chmod(path.c_str(), 0) == 0;
}

}  // namespace testing_support
