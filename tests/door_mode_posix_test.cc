// SPDX-License-Identifier: MIT
// quote-door as a BBS runs it, where only POSIX can: a caller on a
// pseudo-terminal, a hang-up signal, a non-blocking standard input.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "tests/door_mode.h"
#include "tests/drop_files.h"
#include "tests/program_posix.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// A program killed by SIGHUP would be reported with that signal, so exit code 0 together with
// signal 0 proves that the door takes the signal itself and returns normally. The output must stop
// at the prompt: a run ended by a key adds CR LF and a colour reset, and here neither may follow.
TEST_F(DoorModeTest, SigHupEndsTheRunQuietly) {
  SocketSession caller(launch(door32_sys({.handle = std::to_string(CallerFd)})), CallerFd);
  ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
  caller.send_signal(SIGHUP);
  Finished end = caller.finish(10s);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.out, Colored) << "nothing more is sent after a hang-up";
}

TEST_F(DoorModeTest, ANonBlockingInputIsNoHangUp) {
  for (bool door : {false, true}) {
    Launch run = door ? launch(door_sys({.seconds = "600", .graphics = "NG"}))
                      : Launch{.args = {QUOTE_DOOR_PATH, "--color=never", "L", quotes}};
    run.nonblocking_input = true;
    SocketSession caller(run, 0);
    ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
    // A non-blocking read with nothing to deliver fails at once instead of waiting. A door that
    // took this for the end of input would be gone within these 300 ms, so the run must still be
    // alive afterwards and end on the k.
    caller.read_for(300ms);
    EXPECT_TRUE(caller.running()) << (door ? "door mode" : "plain");
    caller.type("k");
    Finished end = caller.finish(10s);
    EXPECT_EQ(end.exit_code, 0);
  }
}

// On a pseudo-terminal: the caller on the standard streams.
TEST_F(DoorModeTest, OnATerminalCtrlCIsAKeyAndLineEndsAreNotDoubled) {
  // With ISIG set, a terminal's usual settings turn these bytes into SIGINT, SIGQUIT and SIGTSTP.
  for (const char *key : {"\x03", "\x1c", "\x1a"}) {
    TerminalSession caller(launch(door32_sys({.comm = "0", .handle = "0"})));
    ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
    EXPECT_FALSE(caller.settings().c_lflag & ISIG);
    caller.type(key);
    Finished end = caller.finish(10s);
    EXPECT_EQ(end.signal, 0) << "key " << int(key[0]);
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_TRUE(testing_support::same_settings(caller.settings(), caller.settings_at_start()));
    // ONLCR makes CR LF of each LF, so a door that sent its own CR as well would show here as CR
    // CR LF.
    EXPECT_EQ(end.out.find("\r\r\n"), std::string::npos) << "the terminal ends lines itself";
    EXPECT_NE(end.out.find("Anon\r\n\r\n"), std::string::npos) << end.out;
  }
}

TEST_F(DoorModeTest, ARawTerminalGetsCrLfFromTheDoor) {
  Launch run = launch(door32_sys({.comm = "0", .handle = "0"}));
  // The shell switches ONLCR off before exec puts the door in its place, so the CR LF looked for
  // below has to come from the door.
  run.args.insert(run.args.begin(), {"/bin/sh", "-c", "stty -onlcr && exec \"$@\"", "sh"});
  TerminalSession caller(run);
  ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
  caller.type("k");
  Finished end = caller.finish(10s);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_NE(end.out.find("Anon\r\n\r\n"), std::string::npos) << end.out;
}

// A caller whose terminal has stopped output (XOFF) takes nothing: without
// the deadline the door would wait to write for ever.
TEST_F(DoorModeTest, ACallerWhoDoesNotReadIsLetGo) {
  TerminalSession caller(launch(door32_sys({.comm = "0", .handle = "0"}), {"--timeout", "1"}));
  caller.type("\x13");
  auto started = std::chrono::steady_clock::now();
  Finished end = caller.finish(15s);
  EXPECT_FALSE(end.timed_out);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, testing_support::scaled(8s));
}

}  // namespace
