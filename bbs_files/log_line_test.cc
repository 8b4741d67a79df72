// SPDX-License-Identifier: MIT
// The call log's line: its fields, its time, and fields that could break it.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "bbs_files/call_log.h"
#include "tests/files_platform.h"

namespace {

// 2026-12-20 15:42:58 UTC.
constexpr std::time_t When = 1797781378;

// The local time is the TZ's: set to one without summer time for the test,
// and back after it.
class LogLineTest : public ::testing::Test {
 private:
  testing_support::LocalTimeZone zone_{"CET-1"};
};

TEST_F(LogLineTest, FieldsAsGivenBetweenTabs) {
  struct Case {
    const char *what;
    door::LogFields fields;
    const char *line;
  } cases[] = {
      {"every field",
       {"3", "ada", "ORVA", 41, "/srv/q.txt"},
       "2026-12-20T16:42:58+01:00\t3\tada\tORVA\t41\t/srv/q.txt\n"},
      {"unknown fields and no quote",
       {"", "", "", std::nullopt, ""},
       "2026-12-20T16:42:58+01:00\t-\t-\t-\t-\t-\n"},
      {"quote 0 is a number",
       {"1", "bob", "L", 0, "Q"},
       "2026-12-20T16:42:58+01:00\t1\tbob\tL\t0\tQ\n"},
      {"tabs and line ends escaped",
       {"3\t4", "ada\nFAKE\t1", "L\r", 1, "a\x1b[2Jb"},
       "2026-12-20T16:42:58+01:00\t3\\x094\tada\\x0aFAKE\\x091\tL\\x0d\t1\ta\\x1b[2Jb\n"},
  };
  for (const auto &c : cases) EXPECT_EQ(door::log_line(When, c.fields), c.line) << c.what;
}

}  // namespace
