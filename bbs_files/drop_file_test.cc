// SPDX-License-Identifier: MIT
// Reading DOOR32.SYS, DOOR.SYS, DORINFOn.DEF and CHAIN.TXT as BBSes write
// them, odd ones included, and telling them apart.
#include "bbs_files/drop_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/drop_files.h"
#include "tests/files_platform.h"

namespace {

using door::DropFile;
using door::DropFormat;
using testing_support::chain_txt;
using testing_support::door32_sys;
using testing_support::door_sys;
using testing_support::dorinfo_def;

// Ends each element with the line end, the last one too, so three elements give three lines and no
// empty fourth. That matters where a format's signs count lines: the DOOR32.SYS signs want at
// least 10.
std::string lines(const std::vector<std::string> &each, const char *end = "\r\n") {
  std::string text;
  for (const std::string &line : each) text += line + end;
  return text;
}

// Sets just the four fields the cases vary and leaves the rest to the defaults of door32_sys,
// among them the node "3" and the alias "ada" that a test below expects. The end goes through
// unchanged, so the same content can be tried with LF or CR alone.
std::string door32(const std::string &comm, const std::string &handle, const std::string &minutes,
                   const std::string &emulation, const char *end = "\r\n") {
  return door32_sys(
      {.comm = comm, .handle = handle, .minutes = minutes, .emulation = emulation, .end = end});
}

// For texts that must parse. EXPECT_TRUE does not stop the test, so after a refusal the caller
// still compares what it gets back; parse_drop_file resets the drop first, so those are defaults
// or fields set before the failure. reads_line stays true here, so a DOOR32.SYS handle is checked
// as well.
DropFile parsed(const std::string &text, DropFormat format) {
  DropFile drop;
  std::string error;
  EXPECT_TRUE(door::parse_drop_file(text, format, drop, error)) << error << "\n" << text;
  return drop;
}

// The parser is called with the format given, so the signs play no part: the text cut short after
// two lines parses here, though formats_by_content would want 10 lines before it took it for a
// DOOR32.SYS.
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
    // Comm type 0 leaves the descriptor unset even though its handle "0" is a valid number; "05"
    // is read as decimal 5.
    EXPECT_EQ(drop.descriptor, c.descriptor) << c.text;
    EXPECT_EQ(drop.seconds_left, c.seconds_left) << c.text;
    // Emulations 1 to 4 count as ANSI, so "4" is the last accepted value and "5" the first beyond
    // it.
    EXPECT_EQ(drop.ansi, c.ansi) << c.text;
  }
  DropFile full = parsed(door32("2", "5", "46", "1", "\r"), DropFormat::Door32);
  EXPECT_EQ(full.node, "3");
  EXPECT_EQ(full.user, "ada");
  // Comm type 2 sets this; type 1 also gives a descriptor but leaves telnet false.
  EXPECT_TRUE(full.telnet);
}

// Each handle fails for its own reason. "-3" would convert to a number, but the digits check
// refuses the sign; "99999999999" is all digits and fits a long long, but is over INT_MAX. The
// empty handle is refused even with comm type 0, where no descriptor would be taken from it.
TEST(DropFile, Door32SysLinesThatNameNoLineAreRefusedWithTheirValue) {
  // The parser puts its own LineHandleWord into the message, so the expected texts take the word
  // from a constant instead of spelling it out.
  const std::string word = testing_support::LineHandleWord;
  struct Case {
    std::string comm, handle;
    std::string error;
  } cases[] = {
      {"2", "0x5", "line 2 of door32.sys is \"0x5\", not a " + word + " number"},
      {"2", "+5", "line 2 of door32.sys is \"+5\", not a " + word + " number"},
      {"2", "-3", "line 2 of door32.sys is \"-3\", not a " + word + " number"},
      {"2", "five", "line 2 of door32.sys is \"five\", not a " + word + " number"},
      {"2", "99999999999", "line 2 of door32.sys is \"99999999999\", not a " + word + " number"},
      {"0", "", "line 2 of door32.sys is \"\", not a " + word + " number"},
      {"3", "5", "line 1 of door32.sys is \"3\", not a comm type (0, 1 or 2)"},
      {"two", "5", "line 1 of door32.sys is \"two\", not a comm type (0, 1 or 2)"},
  };
  for (const auto &c : cases) {
    DropFile drop;
    std::string error;
    // Relies on reads_line being true by default: with false the handle would not be checked, and
    // just the two comm type cases would still fail.
    EXPECT_FALSE(door::parse_drop_file(door32(c.comm, c.handle, "46", "1"), DropFormat::Door32,
                                       drop, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(DropFile, DoorSysGivesTheStandardStreamsAndItsTimeAndGraphics) {
  struct Case {
    std::string text;
    std::optional<long long> seconds_left;
    bool ansi;
    std::string user;
  } cases[] = {
      {door_sys({.seconds = "7560", .minutes = "126", .graphics = "GR"}), 7560, true, "ada"},
      {door_sys({.seconds = "", .minutes = "126", .graphics = "GR"}), 126 * 60, true,
       "ada"},  // no seconds: the minutes
      {door_sys({.seconds = "soon", .minutes = "126", .graphics = "RIP"}), 126 * 60, true, "ada"},
      {door_sys({.seconds = "0", .minutes = "0", .graphics = "NG"}), std::nullopt, false, "ada"},
      {door_sys({.seconds = "30", .minutes = "1", .graphics = "7E"}), 30, false, "ada"},
      {door_sys({.seconds = "30", .minutes = "1", .graphics = "??"}), 30, false, "ada"},
      {door_sys({.seconds = "30", .minutes = "1", .graphics = "GR", .long_form = false}), 30, true,
       "Ada Lovelace"},  // 31 lines: the name
      {"COM0:\r\n", std::nullopt, false, ""},
  };
  for (const auto &c : cases) {
    DropFile drop = parsed(c.text, DropFormat::DoorSys);
    EXPECT_EQ(drop.descriptor, std::nullopt) << c.text;
    EXPECT_EQ(drop.seconds_left, c.seconds_left) << c.text;
    EXPECT_EQ(drop.ansi, c.ansi) << c.text;
    EXPECT_EQ(drop.user, c.user) << c.text;
  }
  EXPECT_EQ(
      parsed(door_sys({.seconds = "30", .minutes = "1", .graphics = "GR"}), DropFormat::DoorSys)
          .node,
      "2");
}

// An empty last name adds no trailing space. For CHAIN.TXT, "3600.00" is cut at the point because
// digits follow it, while "36.5x" is left whole, fails as a number and leaves the time unknown.
TEST(DropFile, DorInfoAndChainTxtGiveTheCallerTheirTimeAndAnsi) {
  struct Case {
    std::string text;
    DropFormat format;
    std::string user;
    bool ansi;
    std::optional<long long> seconds_left;
  } cases[] = {
      {dorinfo_def({.first = "ADA", .last = "LOVELACE", .graphics = "1", .minutes = "60"}),
       DropFormat::DorInfo, "ADA LOVELACE", true, 3600},
      {dorinfo_def({.first = "Ada", .last = "", .graphics = "2", .minutes = "60", .end = "\r"}),
       DropFormat::DorInfo, "Ada", true, 3600},
      {dorinfo_def(
           {.first = "Ada", .last = "Lovelace", .graphics = "0", .minutes = "0", .end = "\n"}),
       DropFormat::DorInfo, "Ada Lovelace", false, std::nullopt},
      {dorinfo_def({.first = "", .last = "", .graphics = "x", .minutes = "soon"}),
       DropFormat::DorInfo, "", false, std::nullopt},
      {chain_txt({.user = "27", .alias = "ada", .ansi = "1", .seconds = "3600"}), DropFormat::Chain,
       "ada", true, 3600},
      {chain_txt({.user = "27", .alias = "", .ansi = "0", .seconds = "3600.00"}), DropFormat::Chain,
       "Ada Lovelace", false, 3600},
      {chain_txt({.user = "27", .alias = "ada", .ansi = "1", .seconds = "36.5x"}),
       DropFormat::Chain, "ada", true, std::nullopt},
      {chain_txt({.user = "27", .alias = "ada", .ansi = "yes", .seconds = "-1"}), DropFormat::Chain,
       "ada", false, std::nullopt},
  };
  for (const auto &c : cases) {
    DropFile drop = parsed(c.text, c.format);
    EXPECT_EQ(drop.descriptor, std::nullopt) << c.text;
    EXPECT_EQ(drop.user, c.user) << c.text;
    EXPECT_EQ(drop.ansi, c.ansi) << c.text;
    EXPECT_EQ(drop.seconds_left, c.seconds_left) << c.text;
    // Holds for DORINFO too, since the parser sees the text alone; read_drop_file fills in the
    // node from the name afterwards.
    EXPECT_EQ(drop.node, "") << "only a DORINFO's file name gives the node";
  }
}

// No file is opened: the part after the last separator is matched in upper case. In
// "dorinfo12.def" the "12" between "DORINFO" and ".DEF" becomes the node; in "DORINFO1.2.DEF" that
// middle is "1.2", not all digits, so nothing fits.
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
      {"DORINFO.12", DropFormat::DorInfo, "12"},
      {"dorinfo.def.3", std::nullopt, ""},
      {"DORINFO1.2.DEF", std::nullopt, ""},
  };
  for (const auto &c : cases) {
    // Fresh for each case, because format_by_name writes the node only when a numbered pattern
    // fits; a shared string would carry an earlier "1" into the next case.
    std::string node;
    EXPECT_EQ(door::format_by_name(c.path, node), c.format) << c.path;
    EXPECT_EQ(node, c.node) << c.path;
  }
}

// The expected order matters, as vectors compare element by element and the formats come in table
// order, Door32 before Chain. Both fit when user number "1" passes for a comm type and alias "42"
// for a handle; alias "ada" or user "27" breaks the DOOR32.SYS reading.
TEST(DropFile, TheContentTellsTheFormatBySigns) {
  using V = std::vector<DropFormat>;
  struct Case {
    std::string text;
    V formats;
  } cases[] = {
      {door32("2", "5", "46", "1"), {DropFormat::Door32}},
      {door32("0", "0", "46", "1", "\r"), {DropFormat::Door32}},
      {door32("3", "5", "46", "1"), {}},  // no comm type
      {door32("2", "0x5", "46", "1"), {}},
      {lines({"2", "5", "38400"}), {}},  // too short
      {door_sys({.seconds = "30", .minutes = "1", .graphics = "GR"}), {DropFormat::DoorSys}},
      {"COM0\n", {DropFormat::DoorSys}},
      {"com1:\r", {DropFormat::DoorSys}},
      {dorinfo_def({.first = "ADA", .last = "LOVELACE", .graphics = "1", .minutes = "60"}),
       {DropFormat::DorInfo}},
      {dorinfo_def(
           {.first = "ADA", .last = "LOVELACE", .graphics = "1", .minutes = "60", .end = "\r"}),
       {DropFormat::DorInfo}},
      {chain_txt({.user = "27", .alias = "ada", .ansi = "1", .seconds = "3600"}),
       {DropFormat::Chain}},
      // User 1 with a handle of digits reads as either.
      {chain_txt({.user = "1", .alias = "42", .ansi = "1", .seconds = "3600"}),
       {DropFormat::Door32, DropFormat::Chain}},
      {chain_txt({.user = "1", .alias = "ada", .ansi = "1", .seconds = "3600"}),
       {DropFormat::Chain}},
      {"\x7f\x45LF\x02\x01\x01 random bytes\n\x01\x02", {}},
      {"", {}},
  };
  // PrintToString escapes the control bytes that one of the texts holds, so a failure stays
  // readable.
  for (const auto &c : cases)
    EXPECT_EQ(door::formats_by_content(c.text), c.formats) << testing::PrintToString(c.text);
}

// A word must equal the format's name in full or up to its point. "DORINFO1.DEF" is therefore no
// format here, although format_by_name accepts it as a file's name.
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
