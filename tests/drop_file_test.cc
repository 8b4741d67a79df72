// SPDX-License-Identifier: MIT
// Reading DOOR32.SYS and DOOR.SYS as BBSes write them, odd ones included.
#include "bbs_files/drop_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/drop_files.h"

namespace {

using door::parse_drop_file;
using testing_support::door32_sys;
using testing_support::door_sys;

TEST(DropFile, Door32SysGivesItsLineEmulationAndTime) {
  struct Case {
    std::string text;
    std::optional<int> descriptor;
    std::optional<long long> seconds_left;
    bool ansi;
  } cases[] = {
      {door32_sys({}), 5, 46 * 60, true},
      {door32_sys({.comm = "1", .handle = "7", .minutes = "10", .emulation = "4"}), 7, 600, true},
      {door32_sys({.comm = "0", .handle = "0", .emulation = "0"}), std::nullopt, 46 * 60,
       false},                                        // local: the standard streams
      {door32_sys({.end = "\n"}), 5, 46 * 60, true},  // LF line ends
      {door32_sys({.comm = " 2 ", .handle = " 5\t", .minutes = " 46 ", .emulation = " 2 "}), 5,
       46 * 60, true},                                      // spaces and tabs trimmed
      {door32_sys({.handle = "five"}), -1, 46 * 60, true},  // a bad handle stays bad
      {door32_sys({.handle = "-3"}), -1, 46 * 60, true},
      {door32_sys({.minutes = "0"}), 5, std::nullopt, true},  // no time left is unknown
      {door32_sys({.minutes = "-5"}), 5, std::nullopt, true},
      {door32_sys({.minutes = "lots"}), 5, std::nullopt, true},
      {door32_sys({.emulation = "5"}), 5, 46 * 60, false},  // an emulation we do not know
      {door32_sys({.emulation = ""}), 5, 46 * 60, false},
      {"2\r\n5\r\n", 5, std::nullopt, false},  // cut short after the handle
  };
  for (const auto &c : cases) {
    door::DropFile drop = parse_drop_file(c.text);
    EXPECT_EQ(drop.descriptor, c.descriptor) << c.text;
    EXPECT_EQ(drop.seconds_left, c.seconds_left) << c.text;
    EXPECT_EQ(drop.ansi, c.ansi) << c.text;
  }
  door::DropFile full = parse_drop_file(door32_sys({}));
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
      {door_sys({.seconds = "7560", .minutes = "126"}), 7560, true, "ada"},
      {door_sys({.seconds = "", .minutes = "126"}), 126 * 60, true,
       "ada"},  // no seconds: the minutes
      {door_sys({.seconds = "soon", .minutes = "126", .graphics = "RIP"}), 126 * 60, true, "ada"},
      {door_sys({.seconds = "0", .minutes = "0", .graphics = "NG"}), std::nullopt, false, "ada"},
      {door_sys({.seconds = "30", .graphics = "7E"}), 30, false, "ada"},
      {door_sys({.seconds = "30", .graphics = "??"}), 30, false, "ada"},
      {door_sys({.seconds = "30", .long_form = false}), 30, true,
       "Ada Lovelace"},  // 31 lines: the name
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
  EXPECT_EQ(parse_drop_file(door_sys({.seconds = "30"})).node, "2");
}

}  // namespace
