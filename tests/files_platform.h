// SPDX-License-Identifier: MIT
// What the tests of quote-door's files need of the system where POSIX
// systems and Windows differ.
#ifndef TESTS_FILES_PLATFORM_H
#define TESTS_FILES_PLATFORM_H

#include <optional>
#include <string>

namespace testing_support {

// Sets the local time zone (TZ) while it lives, then puts back the one before.
class LocalTimeZone {
 public:
  explicit LocalTimeZone(const char *zone);
  ~LocalTimeZone();
  LocalTimeZone(const LocalTimeZone &) = delete;
  LocalTimeZone &operator=(const LocalTimeZone &) = delete;

 private:
  std::optional<std::string> saved_;
};

// What quote-door's messages call the number on DOOR32.SYS's line 2.
extern const char *const LineHandleWord;

}  // namespace testing_support

#endif
