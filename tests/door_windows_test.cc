// SPDX-License-Identifier: MIT
// quote-door where the Windows build differs from the Linux one: it has no
// telnet, so that a run asked to speak it ends before it shows anything; and
// a caller who takes nothing is on a pipe, where Linux has a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "tests/door_mode.h"
#include "tests/program.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

TEST_F(DoorModeTest, TelnetIsRefusedInOneLine) {
  for (const char *mode : {"--telnet", "--telnet=serve", "--telnet=proxy"}) {
    SocketSession caller(CallerFd);
    caller.start(launch(door32_for(caller), {mode}));
    Finished end = caller.finish(10s);
    EXPECT_FALSE(end.timed_out) << mode;
    EXPECT_EQ(end.exit_code, 1) << mode;
    EXPECT_EQ(end.out, "") << mode << ": the caller is sent nothing";
    EXPECT_NE(end.err.find("this build of quote-door has no telnet"), std::string::npos)
        << mode << ": " << end.err;
    EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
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
