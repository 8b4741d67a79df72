// SPDX-License-Identifier: MIT
// What the tests of quote-door's files need of the system where POSIX
// systems and Windows differ.
#ifndef TESTS_FILES_PLATFORM_H
#define TESTS_FILES_PLATFORM_H

#include <optional>
#include <string>
#include <vector>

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

// Files of the system's own that quote-door must refuse or fail to read,
// each with the reason it gives: a device, a regular file whose reading fails.
struct OddFile {
  std::string path;
  std::string reason;
};
std::vector<OddFile> odd_files();

// Whether the system has /dev/full, where every write fails for want of room.
extern const bool HasFullDevice;

// Makes the file at path one that this user cannot read; false where the
// system will not (root reads any file whatever its mode).
bool make_unreadable(const std::string &path);

}  // namespace testing_support

#endif
