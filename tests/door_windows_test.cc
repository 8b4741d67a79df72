// SPDX-License-Identifier: MIT
// quote-door where the Windows build differs from the Linux one: it serves no
// telnet connection itself, so that a run asked to ends before it shows
// anything, while it reads a BBS's telnet as Linux does; and a caller who
// takes nothing is on a pipe, where Linux has a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/door_mode.h"
#include "tests/program.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

TEST_F(DoorModeTest, ServingTelnetIsRefusedInOneLine) {
  for (const char *mode : {"--telnet", "--telnet=serve"}) {
    SocketSession caller(CallerFd);
    caller.start(launch(door32_for(caller), {mode}));
    Finished end = caller.finish(10s);
    EXPECT_FALSE(end.timed_out) << mode;
    EXPECT_EQ(end.exit_code, 1) << mode;
    EXPECT_EQ(end.out, "") << mode << ": the caller is sent nothing";
    EXPECT_NE(end.err.find("this build of quote-door serves no telnet connection itself"),
              std::string::npos)
        << mode << ": " << end.err;
    EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
  }
}

// A Windows BBS that hands the door a socket speaks telnet on it: a byte 255
// of the quote goes out doubled, unless --telnet=raw says the socket is plain.
TEST_F(DoorModeTest, OnADoor32SocketByte255IsDoubledUnlessTheSocketIsRaw) {
  quotes = plugin_path(dir.write("q255.txt", "Caf\xff ok -- Anon\n"));
  struct Row {
    std::vector<std::string> options;
    std::string shown;
  } rows[] = {
      {{}, "  Caf\xff\xff ok -- Anon\r\n"},
      {{"--telnet=proxy"}, "  Caf\xff\xff ok -- Anon\r\n"},
      {{"--telnet=raw"}, "  Caf\xff ok -- Anon\r\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.options));
    SocketSession caller(CallerFd);
    std::vector<std::string> options = row.options;
    options.push_back("--color=never");
    caller.start(launch(door32_for(caller), options));
    ASSERT_TRUE(caller.wait_for("KEY ]", 10s)) << caller.screen();
    EXPECT_TRUE(caller.screen().starts_with(row.shown)) << testing::PrintToString(caller.screen());
    caller.read_for(600ms);  // past the guard on the menu's Enter
    caller.type("x");
    Finished end = caller.finish(10s);
    EXPECT_FALSE(end.timed_out);
    EXPECT_EQ(end.exit_code, 0) << end.err;
  }
}

// A pipe that takes none of the screen: without the deadline the door would
// wait to write for ever.
TEST_F(DoorModeTest, ACallerWhoDoesNotReadIsLetGo) {
  SocketSession caller(0, "", false, false, true);
  auto started = std::chrono::steady_clock::now();
  caller.start(launch(door_sys({.seconds = "600", .graphics = "GR"}), {"--timeout", "1"}));
  Finished end = caller.finish(15s);
  EXPECT_FALSE(end.timed_out);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.err, "");
  EXPECT_LT(std::chrono::steady_clock::now() - started, testing_support::scaled(8s));
}

}  // namespace
