// SPDX-License-Identifier: MIT
// quote-door as a BBS runs it: a drop file, the caller on a socket, and the
// caller's ways of typing early, hanging up, idling and not reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <string>

#include "tests/door_mode.h"
#include "tests/drop_files.h"
#include "tests/files_platform.h"
#include "tests/program.h"
#include "tests/test_platform.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// "names descriptor 9", or on Windows "names handle 9"
std::string names_handle(const std::string &number) {
  return std::string("names ") + LineHandleWord + " " + number;
}

TEST_F(DoorModeTest, ASocketCallerGetsCrLfAndColoursAndOneKeyEndsTheWait) {
  SocketSession caller(CallerFd);
  // The session comes first because the drop file must name its handle, which door32_for asks of
  // it; only then can the door be started.
  caller.start(launch(door32_for(caller)));
  ASSERT_TRUE(caller.wait_for("KEY\x1b[0;37m ]", 10s)) << caller.screen();
  caller.type("k");
  std::string out;
  Finished end = caller.finish(10s, &out);
  EXPECT_FALSE(end.timed_out);
  EXPECT_EQ(end.exit_code, 0);
  // Colored stops at the prompt. The key adds CR LF and the colour reset, so the caller goes back
  // to the BBS on a fresh line in default colours.
  EXPECT_EQ(end.out, Colored + "\r\n\x1b[0m");
  EXPECT_EQ(out, "") << "standard output is not the caller";
  EXPECT_EQ(end.err, "");
}

// The drop file decides on colour, emulation 0 or graphics NG meaning plain, unless --color
// overrules it in either direction. A plain run ends in CR LF alone, since the closing reset is an
// escape too.
TEST_F(DoorModeTest, PlainAsciiCallersGetNoEscapesUnlessAsked) {
  struct Case {
    std::string door_sys;  // on the standard streams; empty for a DOOR32.SYS of these fields
    Door32Sys door32 = {};
    std::vector<std::string> options;
    bool colored;
  } cases[] = {
      {"", {.emulation = "0"}, {}, false},
      {"", {.emulation = "0"}, {"--color=always"}, true},
      {"", {}, {"--color=never"}, false},
      {door_sys({.seconds = "600", .graphics = "NG"}), {}, {}, false},
      {door_sys({.seconds = "600", .graphics = "GR"}), {}, {}, true},
  };
  for (const auto &c : cases) {
    bool on_stdio = !c.door_sys.empty();
    SocketSession caller(on_stdio ? 0 : CallerFd);
    std::string drop_file = on_stdio ? c.door_sys : door32_for(caller, c.door32);
    caller.start(launch(drop_file, c.options));
    ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
    caller.type(" ");
    Finished end = caller.finish(10s);
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.out, c.colored ? Colored + "\r\n\x1b[0m" : Plain + "\r\n") << drop_file;
  }
}

TEST_F(DoorModeTest, AHangUpEndsTheRunQuietly) {
  SocketSession caller(CallerFd);
  // The 60 s limit is longer than the 10 s that finish allows, so the idle limit cannot pass for
  // the hang-up.
  caller.start(launch(door32_for(caller), {"--timeout", "60"}));
  ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
  auto hung_up = std::chrono::steady_clock::now();
  caller.hang_up();
  Finished end = caller.finish(10s);
  EXPECT_FALSE(end.timed_out);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.err, "");
  EXPECT_LT(std::chrono::steady_clock::now() - hung_up, testing_support::scaled(5s))
      << "a hang-up ends the run at once";
}

// Each run is held to a window around its own limit. With 1 s left in the DOOR.SYS and --timeout
// 100, it must last at least 0.9 s and less than 1 s plus the scaled 4 s. The clock starts before
// the launch, so the upper allowance also covers starting the program.
TEST_F(DoorModeTest, AnIdleCallerIsLetGo) {
  for (const IdleRun &run : idle_runs()) {
    EXPECT_FALSE(run.end.timed_out) << run.seconds;
    EXPECT_EQ(run.end.exit_code, 0);
    EXPECT_GE(run.took, std::chrono::seconds(run.seconds) - 100ms);
    EXPECT_LT(run.took, std::chrono::seconds(run.seconds) + testing_support::scaled(4s));
  }
}

// Running out of time must close the screen with the same bytes as a key does. The cases of
// idle_runs are all coloured, so the reset is due in each.
TEST_F(DoorModeTest, AnIdleCallersScreenIsEndedWhenTheTimeIsUp) {
  for (const IdleRun &run : idle_runs())
    EXPECT_TRUE(run.end.out.ends_with("]\r\n\x1b[0m")) << run.seconds << ": " << run.end.out;
}

TEST_F(DoorModeTest, KeysTypedBeforeThePromptAndTheRestOfEnterDoNotCount) {
  // The CR waits on the socket before the door starts and its LF follows after the prompt, so one
  // Enter straddles the prompt. Neither half may count as the caller's key; the k has to end the
  // wait.
  SocketSession caller(CallerFd, "menu\r");
  caller.start(launch(door32_for(caller), {"--timeout", "30"}));
  ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
  caller.read_for(300ms);
  EXPECT_TRUE(caller.running()) << "type-ahead ended the wait";
  caller.type("\n");
  caller.read_for(300ms);
  EXPECT_TRUE(caller.running()) << "the LF of the menu's CR LF ended the wait";
  caller.type("k");
  Finished end = caller.finish(10s);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.out, Colored + "\r\n\x1b[0m");
}

TEST_F(DoorModeTest, ADropFileThatCannotServeSendsTheCallerNothing) {
  struct Case {
    std::string drop_file;  // empty: a drop file that does not exist
    std::string reason;
  } cases[] = {
      {door32_sys({.handle = UnopenedHandles[0]}),
       names_handle(UnopenedHandles[0]) + ", which is not open"},
      {door32_sys({.comm = "1", .handle = UnopenedHandles[1]}),
       names_handle(UnopenedHandles[1]) + ", which is not open"},
      {"", "cannot read the drop file"},
  };
  for (const auto &c : cases) {
    Launch run = launch(c.drop_file);
    // launch has written an empty drop file for this case, so the path after -D, args[2], is
    // pointed at a name that was not created.
    if (c.drop_file.empty()) run.args[2] = (dir.path() / "missing.sys").string();
    SocketSession caller(run, 0);
    Finished end = caller.finish(10s);
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_EQ(end.out, "");
    EXPECT_NE(end.err.find(c.reason), std::string::npos) << end.err;
    EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
  }
}

// The socket and the drop file can serve here; the module is what gets refused. What the socket
// received (end.out) and standard output (out) are collected apart, and both must stay empty.
TEST_F(DoorModeTest, AModuleThatCannotServeSendsTheCallerNothing) {
  struct Case {
    std::string module;
    std::string reason;
  } cases[] = {
      {NOT_A_PLUGIN_PATH, "exports no bbs_plugin_header"},
      {WRONG_CONTRACT_PLUGIN_PATH, "built for host contract 2.0, but this host speaks 1.0"},
      {SHORT_HEADER_PLUGIN_PATH, ShortHeaderRefusal},
  };
  for (const auto &c : cases) {
    SocketSession caller(CallerFd);
    caller.start(launch(door32_for(caller), {"--plugin", c.module}));
    std::string out;
    Finished end = caller.finish(10s, &out);
    EXPECT_FALSE(end.timed_out) << c.module;
    EXPECT_EQ(end.exit_code, 1) << c.module;
    EXPECT_EQ(end.out, "") << c.module << ": the caller is sent nothing";
    EXPECT_EQ(out, "") << c.module;
    EXPECT_NE(end.err.find(c.reason), std::string::npos) << end.err;
    EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
  }
}

TEST_F(DoorModeTest, DiagnosticsStayOffTheCallersScreen) {
  // The directory "no" is not created, so the log cannot be opened. That may cost a message at
  // most: the quote is still shown and the exit code stays 0.
  std::vector<std::string> bad_log = {"--log", (dir.path() / "no" / "log").string()};
  for (bool stderr_is_caller : {false, true}) {
    SocketSession caller(launch(door_sys({.seconds = "600", .graphics = "NG"}), bad_log), 0, "",
                         stderr_is_caller);
    ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
    caller.type("k");
    Finished end = caller.finish(10s);
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.out, Plain + "\r\n");
    // With standard error shared, a leaked message would already have broken the comparison above.
    // Only a separate standard error can show that the message was written.
    if (!stderr_is_caller) {
      EXPECT_NE(end.err.find("cannot append to the log"), std::string::npos) << end.err;
    }
  }
}

TEST_F(DoorModeTest, TheLogGetsOneLinePerRun) {
  std::string log = (dir.path() / "runs.log").string();
  for (const char *node : {"3", "4"}) {
    SocketSession caller(CallerFd);
    Launch run = launch(door32_for(caller, {.node = node}), {"--log", log});
    run.args.back() = quotes;
    run.args[run.args.size() - 2] = "MOTD";
    caller.start(run);
    ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
    caller.type("k");
    // Each run is over before the next starts, which fixes the order of the log's lines: node 3,
    // then node 4.
    EXPECT_EQ(caller.finish(10s).exit_code, 0);
  }
  std::ifstream in(log);
  std::string first, second, third;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_FALSE(std::getline(in, third));
  // The quote shown, the only one of the file, and the file.
  std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\t(\d)\tada\tMOTD\t0\t([^\t]+))");
  std::smatch match;
  // Without a match there are no groups to compare, so the test stops here. Group 1 is the node
  // and group 2 the quote file's path.
  ASSERT_TRUE(std::regex_match(first, match, line)) << first;
  EXPECT_EQ(match[1], "3");
  EXPECT_EQ(match[2], quotes);
  ASSERT_TRUE(std::regex_match(second, match, line)) << second;
  EXPECT_EQ(match[1], "4");
}

}  // namespace
