// SPDX-License-Identifier: MIT
// Reading DOOR32.SYS, DOOR.SYS, DORINFOn.DEF and CHAIN.TXT as BBSes write
// them, odd ones included, and telling them apart.
#include "bbs_files/drop_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using door::DropFile;
using door::DropFormat;

// Ends each line with `end`, the last one included, so {"2", "5"} becomes "2\r\n5\r\n". Passing
// "\n" or "\r" gives the same fields with another line end, which is how the tests cover all
// three.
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

// A DORINFOn.DEF of 13 lines.
std::string dorinfo(const std::string &first, const std::string &last, const std::string &graphics,
                    const std::string &minutes, const char *end = "\r\n") {
  return lines({"Harbour Light BBS", "Grace", "Hopper", "COM1", "38400 BAUD,N,8,1", "0", first,
                last, "London", graphics, "10", minutes, "-1"},
               end);
}

// A CHAIN.TXT of 31 lines.
std::string chain(const std::string &user, const std::string &alias, const std::string &ansi,
                  const std::string &seconds) {
  std::vector<std::string> each(31, "0");
  each[0] = user;
  each[1] = alias;
  each[2] = "Ada Lovelace";
  each[8] = "80";
  each[9] = "25";
  each[13] = ansi;
  each[15] = seconds;
  each[20] = "38400";
  each[22] = "Harbour Light BBS";
  return lines(each);
}

// For texts that must parse. EXPECT_TRUE is used because gtest's ASSERT macros return without a
// value and cannot be used in a function that returns one; after a failure the caller's own checks
// still run, on whatever was filled in.
DropFile parsed(const std::string &text, DropFormat format) {
  DropFile drop;
  std::string error;
  EXPECT_TRUE(door::parse_drop_file(text, format, drop, error)) << error << "\n" << text;
  return drop;
}

// Only the first two lines are required: a file cut after them still parses, with the time unknown
// and ANSI off. Minutes become seconds, 46 giving 2760, and zero, negative or non-numeric minutes
// give no value rather than 0.
TEST(DropFile, Door32SysGivesItsLineEmulationAndTime) {
  struct Case {
    std::string text;
    // Empty means the standard streams, as for comm type 0, whatever number the handle line holds.
    std::optional<int> descriptor;
    std::optional<long long> seconds_left;
    bool ansi;
  } cases[] = {
      {door32("2", "5", "46", "1"), 5, 46 * 60, true},
      {door32("1", "7", "10", "4"), 7, 600, true},
      {door32("0", "0", "46", "0"), std::nullopt, 46 * 60, false},  // local: the standard streams
      {door32("2", "5", "46", "1", "\n"), 5, 46 * 60, true},        // LF line ends
      {door32("2", "5", "46", "1", "\r"), 5, 46 * 60, true},        // CR alone
      {door32(" 2 ", " 5\t", " 46 ", " 2 "), 5, 46 * 60, true},     // spaces and tabs trimmed
      {door32("2", "05", "46", "1"), 5, 46 * 60, true},
      {door32("2", "5", "0", "1"), 5, std::nullopt, true},  // no time left is unknown
      {door32("2", "5", "-5", "1"), 5, std::nullopt, true},
      {door32("2", "5", "lots", "1"), 5, std::nullopt, true},
      {door32("2", "5", "46", "5"), 5, 46 * 60, false},  // an emulation we do not know
      {door32("2", "5", "46", ""), 5, 46 * 60, false},
      {"2\r\n5\r\n", 5, std::nullopt, false},  // cut short after the handle
  };
  for (const auto &c : cases) {
    DropFile drop = parsed(c.text, DropFormat::Door32);
    EXPECT_EQ(drop.descriptor, c.descriptor) << c.text;
    EXPECT_EQ(drop.seconds_left, c.seconds_left) << c.text;
    EXPECT_EQ(drop.ansi, c.ansi) << c.text;
  }
  DropFile full = parsed(door32("2", "5", "46", "1", "\r"), DropFormat::Door32);
  EXPECT_EQ(full.node, "3");
  EXPECT_EQ(full.user, "ada");
  EXPECT_TRUE(full.telnet);
}

// The handle must be plain decimal digits that fit a descriptor: "05" passes in the test above,
// while a sign, a "0x" prefix or 99999999999 does not. It is checked for comm type 0 too, where an
// empty handle is refused although no descriptor would be used.
TEST(DropFile, Door32SysLinesThatNameNoLineAreRefusedWithTheirValue) {
  struct Case {
    std::string comm, handle;
    const char *error;
  } cases[] = {
      {"2", "0x5", "line 2 of door32.sys is \"0x5\", not a descriptor number"},
      {"2", "+5", "line 2 of door32.sys is \"+5\", not a descriptor number"},
      {"2", "-3", "line 2 of door32.sys is \"-3\", not a descriptor number"},
      {"2", "five", "line 2 of door32.sys is \"five\", not a descriptor number"},
      {"2", "99999999999", "line 2 of door32.sys is \"99999999999\", not a descriptor number"},
      {"0", "", "line 2 of door32.sys is \"\", not a descriptor number"},
      {"3", "5", "line 1 of door32.sys is \"3\", not a comm type (0, 1 or 2)"},
      {"two", "5", "line 1 of door32.sys is \"two\", not a comm type (0, 1 or 2)"},
  };
  // Each row has one bad line only, so the message expected does not depend on which line is
  // checked first. Fresh variables keep one row's message out of the next.
  for (const auto &c : cases) {
    DropFile drop;
    std::string error;
    EXPECT_FALSE(door::parse_drop_file(door32(c.comm, c.handle, "46", "1"), DropFormat::Door32,
                                       drop, error));
    EXPECT_EQ(error, c.error);
  }
}

// The seconds win over the minutes. The first row cannot show it, as 7560 is also 126 * 60, but
// "30" with "1" minute must give 30 and not 60. The minutes count when the seconds are empty or
// not a number, and a file of one line still parses, with nothing known of the caller.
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
  };
  for (const auto &c : cases) {
    DropFile drop = parsed(c.text, DropFormat::DoorSys);
    EXPECT_EQ(drop.descriptor, std::nullopt) << c.text;
    EXPECT_EQ(drop.seconds_left, c.seconds_left) << c.text;
    EXPECT_EQ(drop.ansi, c.ansi) << c.text;
    EXPECT_EQ(drop.user, c.user) << c.text;
  }
  EXPECT_EQ(parsed(door_sys("30", "1", "GR"), DropFormat::DoorSys).node, "2");
}

// A DORINFO name is joined from two lines with one space, and an empty last name leaves no space
// behind: "Ada", not "Ada ". CHAIN.TXT's seconds may carry a fraction, so "3600.00" is 3600, but
// trailing letters as in "36.5x" make the time unknown.
TEST(DropFile, DorInfoAndChainTxtGiveTheCallerTheirTimeAndAnsi) {
  struct Case {
    std::string text;
    DropFormat format;
    std::string user;
    bool ansi;
    std::optional<long long> seconds_left;
  } cases[] = {
      {dorinfo("ADA", "LOVELACE", "1", "60"), DropFormat::DorInfo, "ADA LOVELACE", true, 3600},
      {dorinfo("Ada", "", "2", "60", "\r"), DropFormat::DorInfo, "Ada", true, 3600},
      {dorinfo("Ada", "Lovelace", "0", "0", "\n"), DropFormat::DorInfo, "Ada Lovelace", false,
       std::nullopt},
      {dorinfo("", "", "x", "soon"), DropFormat::DorInfo, "", false, std::nullopt},
      {chain("27", "ada", "1", "3600"), DropFormat::Chain, "ada", true, 3600},
      {chain("27", "", "0", "3600.00"), DropFormat::Chain, "Ada Lovelace", false, 3600},
      {chain("27", "ada", "1", "36.5x"), DropFormat::Chain, "ada", true, std::nullopt},
      {chain("27", "ada", "yes", "-1"), DropFormat::Chain, "ada", false, std::nullopt},
  };
  for (const auto &c : cases) {
    DropFile drop = parsed(c.text, c.format);
    EXPECT_EQ(drop.descriptor, std::nullopt) << c.text;
    EXPECT_EQ(drop.user, c.user) << c.text;
    EXPECT_EQ(drop.ansi, c.ansi) << c.text;
    EXPECT_EQ(drop.seconds_left, c.seconds_left) << c.text;
    // The parser is given the text without its path, so it cannot know the node; format_by_name
    // supplies it.
    EXPECT_EQ(drop.node, "") << "only a DORINFO's file name gives the node";
  }
}

// Only the last part of the path counts, and it must match whole. The node's digits may stand
// before ".DEF" or be the extension itself, so both DORINFO1.DEF and dorinfo.3 are taken, while a
// letter in their place is not.
TEST(DropFile, TheNameDecidesTheFormatInAnyCase) {
  struct Case {
    const char *path;
    std::optional<DropFormat> format;
    const char *node;
  } cases[] = {
      {"/bbs/node3/DOOR32.SYS", DropFormat::Door32, ""},
      {"door32.sys", DropFormat::Door32, ""},
      {"/bbs/Door.Sys", DropFormat::DoorSys, ""},
      {"DORINFO1.DEF", DropFormat::DorInfo, "1"},
      {"/bbs/dorinfo12.def", DropFormat::DorInfo, "12"},
      {"DORINFO.DEF", DropFormat::DorInfo, ""},
      {"dorinfo.3", DropFormat::DorInfo, "3"},
      {"chain.txt", DropFormat::Chain, ""},
      {"/bbs/DOOR32.SYS/node3.drop", std::nullopt, ""},  // a sysop's own name
      {"DOOR32.SYS.bak", std::nullopt, ""},
      {"DORINFOX.DEF", std::nullopt, ""},
      {"DORINFO.", std::nullopt, ""},
      {"DORINFO.DEFX", std::nullopt, ""},
  };
  for (const auto &c : cases) {
    // Starts empty for each row, so a node expected to be "" cannot be one left by the row before.
    std::string node;
    EXPECT_EQ(door::format_by_name(c.path, node), c.format) << c.path;
    EXPECT_EQ(node, c.node) << c.path;
  }
}

// Guessing asks for more than parsing does: two valid lines are enough for parse_drop_file when
// the format is given, but three lines "2", "5", "38400" match nothing here.
TEST(DropFile, TheContentTellsTheFormatBySigns) {
  using V = std::vector<DropFormat>;
  struct Case {
    std::string text;
    // Every format that fits: none for unknown content, two when the text is ambiguous. The
    // vectors are compared in order, so Door32 must come before Chain.
    V formats;
  } cases[] = {
      {door32("2", "5", "46", "1"), {DropFormat::Door32}},
      {door32("0", "0", "46", "1", "\r"), {DropFormat::Door32}},
      {door32("3", "5", "46", "1"), {}},  // no comm type
      {door32("2", "0x5", "46", "1"), {}},
      {lines({"2", "5", "38400"}), {}},  // too short
      {door_sys("30", "1", "GR"), {DropFormat::DoorSys}},
      {"COM0\n", {DropFormat::DoorSys}},
      {"com1:\r", {DropFormat::DoorSys}},
      {dorinfo("ADA", "LOVELACE", "1", "60"), {DropFormat::DorInfo}},
      {dorinfo("ADA", "LOVELACE", "1", "60", "\r"), {DropFormat::DorInfo}},
      {chain("27", "ada", "1", "3600"), {DropFormat::Chain}},
      // User 1 with a handle of digits reads as either.
      {chain("1", "42", "1", "3600"), {DropFormat::Door32, DropFormat::Chain}},
      {chain("1", "ada", "1", "3600"), {DropFormat::Chain}},
      {"\x7f\x45LF\x02\x01\x01 random bytes\n\x01\x02", {}},
      {"", {}},
  };
  // PrintToString escapes control bytes, so a failure shows the line ends and binary content
  // readably.
  for (const auto &c : cases)
    EXPECT_EQ(door::formats_by_content(c.text), c.formats) << testing::PrintToString(c.text);
}

// These are names of formats, not of files: the extension may be left out and case does not
// matter, but DORINFO1.DEF, which format_by_name accepts, is refused because of its node number.
TEST(DropFile, TheSysopNamesAFormatByItsName) {
  struct Case {
    const char *word;
    std::optional<DropFormat> format;
  } cases[] = {
      {"DOOR32.SYS", DropFormat::Door32},
      {"door32", DropFormat::Door32},
      {"door.sys", DropFormat::DoorSys},
      {"DORINFO", DropFormat::DorInfo},
      {"dorinfo.def", DropFormat::DorInfo},
      {"Chain.Txt", DropFormat::Chain},
      {"chain", DropFormat::Chain},
      {"door33", std::nullopt},
      {"", std::nullopt},
      {"DORINFO1.DEF", std::nullopt},
  };
  for (const auto &c : cases) EXPECT_EQ(door::format_called(c.word), c.format) << c.word;
}

}  // namespace
