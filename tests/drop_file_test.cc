// SPDX-License-Identifier: MIT
// Reading DOOR32.SYS and DOOR.SYS as BBSes write them, odd ones included.
#include "bbs_files/drop_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using door::parse_drop_file;

std::string lines(const std::vector<std::string> &each, const char *end = "\r\n") {
  std::string text;
  for (const std::string &line : each) text += line + end;
  return text;
}

// A DOOR32.SYS with these fields; the others as a BBS fills them.
std::string door32(const std::string &comm, const std::string &handle, const std::string &minutes,
                   const std::string &emulation, const char *end = "\r\n") {
  return lines({comm, handle, "38400", "Some BBS v1.0", "1", "Ada Lovelace", "ada", "255", minutes,
                emulation, "3"},
               end);
}

// A DOOR.SYS of 52 lines, or of 31 (no alias).
std::string door_sys(const std::string &seconds, const std::string &minutes,
                     const std::string &graphics, bool long_form = true) {
  std::vector<std::string> each(long_form ? 52 : 31, "x");
  each[0] = "COM1:";
  each[3] = "2";
  each[9] = "Ada Lovelace";
  each[17] = seconds;
  each[18] = minutes;
  each[19] = graphics;
  if (long_form) each[35] = "ada";
  return lines(each);
}

TEST(DropFile, Door32SysGivesItsLineEmulationAndTime) {
  struct Case {
    std::string text;
    std::optional<int> descriptor;
    std::optional<long long> seconds_left;
    bool ansi;
  } cases[] = {
      {door32("2", "5", "46", "1"), 5, 46 * 60, true},
      {door32("1", "7", "10", "4"), 7, 600, true},
      {door32("0", "0", "46", "0"), std::nullopt, 46 * 60, false},  // local: the standard streams
      {door32("2", "5", "46", "1", "\n"), 5, 46 * 60, true},        // LF line ends
      {door32(" 2 ", " 5\t", " 46 ", " 2 "), 5, 46 * 60, true},     // spaces and tabs trimmed
      {door32("2", "five", "46", "1"), -1, 46 * 60, true},          // a bad handle stays bad
      {door32("2", "-3", "46", "1"), -1, 46 * 60, true},
      {door32("2", "5", "0", "1"), 5, std::nullopt, true},  // no time left is unknown
      {door32("2", "5", "-5", "1"), 5, std::nullopt, true},
      {door32("2", "5", "lots", "1"), 5, std::nullopt, true},
      {door32("2", "5", "46", "5"), 5, 46 * 60, false},  // an emulation we do not know
      {door32("2", "5", "46", ""), 5, 46 * 60, false},
      {"2\r\n5\r\n", 5, std::nullopt, false},  // cut short after the handle
  };
  for (const auto &c : cases) {
    door::DropFile drop = parse_drop_file(c.text);
    EXPECT_EQ(drop.descriptor, c.descriptor) << c.text;
    EXPECT_EQ(drop.seconds_left, c.seconds_left) << c.text;
    EXPECT_EQ(drop.ansi, c.ansi) << c.text;
  }
  door::DropFile full = parse_drop_file(door32("2", "5", "46", "1"));
  EXPECT_EQ(full.node, "3");
  EXPECT_EQ(full.user, "ada");
}

TEST(DropFile, DoorSysGivesTheStandardStreamsAndItsTimeAndGraphics) {
  struct Case {
    std::string text;
    std::optional<long long> seconds_left;
    bool ansi;
    std::string user;
  } cases[] = {
      {door_sys("7560", "126", "GR"), 7560, true, "ada"},
      {door_sys("", "126", "GR"), 126 * 60, true, "ada"},  // no seconds: the minutes
      {door_sys("soon", "126", "RIP"), 126 * 60, true, "ada"},
      {door_sys("0", "0", "NG"), std::nullopt, false, "ada"},
      {door_sys("30", "1", "7E"), 30, false, "ada"},
      {door_sys("30", "1", "??"), 30, false, "ada"},
      {door_sys("30", "1", "GR", false), 30, true, "Ada Lovelace"},  // 31 lines: the name
      {"COM0:\r\n", std::nullopt, false, ""},
      {"", std::nullopt, false, ""},
  };
  for (const auto &c : cases) {
    door::DropFile drop = parse_drop_file(c.text);
    EXPECT_EQ(drop.descriptor, std::nullopt) << c.text;
    EXPECT_EQ(drop.seconds_left, c.seconds_left) << c.text;
    EXPECT_EQ(drop.ansi, c.ansi) << c.text;
    EXPECT_EQ(drop.user, c.user) << c.text;
  }
  EXPECT_EQ(parse_drop_file(door_sys("30", "1", "GR")).node, "2");
}

}  // namespace
