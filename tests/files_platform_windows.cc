// SPDX-License-Identifier: MIT
// The file tests' calls of Windows, where DOOR32.SYS names a handle.
#include "tests/files_platform.h"

#include <cstdlib>
#include <ctime>

namespace testing_support {

LocalTimeZone::LocalTimeZone(const char *zone) {
  if (const char *tz = std::getenv("TZ")) saved_ = tz;
  _putenv_s("TZ", zone);
  _tzset();
}

// An empty value removes the variable.
LocalTimeZone::~LocalTimeZone() {
  _putenv_s("TZ", saved_ ? saved_->c_str() : "");
  _tzset();
}

const char *const LineHandleWord = "handle";

}  // namespace testing_support
