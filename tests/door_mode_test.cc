// SPDX-License-Identifier: MIT
// quote-door as a BBS runs it: a drop file, the caller on a socket, and the
// caller's ways of typing early, hanging up, idling and not reading.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>

#include "tests/drop_files.h"
#include "tests/program_posix.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing_support::door32_sys;
using testing_support::door_sys;
using testing_support::Finished;
using testing_support::Launch;
using testing_support::SocketSession;
using testing_support::TempDir;
using testing_support::TerminalSession;

constexpr int CallerFd = 5;  // the socket's number in the door, as the drop file names it
const std::string Spaces31(31, ' ');
const std::string Colored = "\x1b[1;37m  Be brief.\x1b[1;30m -- Anon\r\n\r\n" + Spaces31 +
                            "\x1b[0;37m[ \x1b[0;31mPRESS ANY KEY\x1b[0;37m ]";
const std::string Plain = "  Be brief. -- Anon\r\n\r\n" + Spaces31 + "[ PRESS ANY KEY ]";

const std::string Caller = std::to_string(CallerFd);

class DoorModeTest : public ::testing::Test {
 protected:
  void SetUp() override { quotes = dir.write("q.txt", "Be brief. -- Anon\n"); }

  // quote-door with this drop file, under its format's name, and these
  // options before the label and path.
  Launch launch(const std::string &drop_file, std::vector<std::string> options = {}) {
    const char *name = drop_file.starts_with("COM") ? "DOOR.SYS" : "door32.sys";
    std::vector<std::string> args = {QUOTE_DOOR_PATH, "-D", dir.write(name, drop_file)};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"L", quotes});
    return {.args = args, .env = {"NO_COLOR"}};
  }

  TempDir dir;
  std::string quotes;
};

TEST_F(DoorModeTest, ASocketCallerGetsCrLfAndColoursAndOneKeyEndsTheWait) {
  SocketSession caller(launch(door32_sys({.handle = Caller})), CallerFd);
  ASSERT_TRUE(caller.wait_for("KEY\x1b[0;37m ]", 10s)) << caller.screen();
  caller.type("k");
  std::string out;
  Finished end = caller.finish(10s, &out);
  EXPECT_FALSE(end.timed_out);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.out, Colored + "\r\n\x1b[0m");
  EXPECT_EQ(out, "") << "standard output is not the caller";
  EXPECT_EQ(end.err, "");
}

TEST_F(DoorModeTest, PlainAsciiCallersGetNoEscapesUnlessAsked) {
  struct Case {
    std::string drop_file;
    std::vector<std::string> options;
    bool colored;
  } cases[] = {
      {door32_sys({.handle = Caller, .emulation = "0"}), {}, false},
      {door32_sys({.handle = Caller, .emulation = "0"}), {"--color=always"}, true},
      {door32_sys({.handle = Caller}), {"--color=never"}, false},
      {door_sys({.seconds = "600", .graphics = "NG"}), {}, false},
      {door_sys({.seconds = "600", .graphics = "GR"}), {}, true},
  };
  for (const auto &c : cases) {
    bool on_stdio = c.drop_file.starts_with("COM1:");
    SocketSession caller(launch(c.drop_file, c.options), on_stdio ? 0 : CallerFd);
    ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
    caller.type(" ");
    Finished end = caller.finish(10s);
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.out, c.colored ? Colored + "\r\n\x1b[0m" : Plain + "\r\n") << c.drop_file;
  }
}

TEST_F(DoorModeTest, AHangUpEndsTheRunQuietly) {
  SocketSession caller(launch(door32_sys({.handle = Caller}), {"--timeout", "60"}), CallerFd);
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

TEST_F(DoorModeTest, SigHupEndsTheRunQuietly) {
  SocketSession caller(launch(door32_sys({.handle = Caller})), CallerFd);
  ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
  caller.send_signal(SIGHUP);
  Finished end = caller.finish(10s);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.out, Colored) << "nothing more is sent after a hang-up";
}

TEST_F(DoorModeTest, AnIdleCallerIsLetGo) {
  struct Case {
    std::string drop_file;
    std::vector<std::string> options;
    int seconds;  // the limit that applies
  } cases[] = {
      {door32_sys({.handle = Caller}), {"--timeout", "1"}, 1},
      {door_sys({.seconds = "2", .graphics = "GR"}), {}, 2},  // the caller's time left, in seconds
      {door_sys({.seconds = "1", .graphics = "GR"}), {"--timeout", "100"}, 1},  // caps --timeout
      {door_sys({.seconds = "100", .graphics = "GR"}), {"--timeout=1"}, 1},
  };
  for (const auto &c : cases) {
    bool on_stdio = c.drop_file.starts_with("COM1:");
    auto started = std::chrono::steady_clock::now();
    SocketSession caller(launch(c.drop_file, c.options), on_stdio ? 0 : CallerFd);
    Finished end = caller.finish(20s);
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(end.timed_out) << c.seconds;
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_TRUE(end.out.ends_with("]\r\n\x1b[0m")) << end.out;
    EXPECT_GE(took, std::chrono::seconds(c.seconds) - 100ms);
    EXPECT_LT(took, std::chrono::seconds(c.seconds) + testing_support::scaled(4s));
  }
}

TEST_F(DoorModeTest, KeysTypedBeforeThePromptAndTheRestOfEnterDoNotCount) {
  SocketSession caller(launch(door32_sys({.handle = Caller}), {"--timeout", "30"}), CallerFd,
                       "menu\r");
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

TEST_F(DoorModeTest, ANonBlockingInputIsNoHangUp) {
  for (bool door : {false, true}) {
    Launch run = door ? launch(door_sys({.seconds = "600", .graphics = "NG"}))
                      : Launch{.args = {QUOTE_DOOR_PATH, "--color=never", "L", quotes}};
    run.nonblocking_input = true;
    SocketSession caller(run, 0);
    ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
    caller.read_for(300ms);
    EXPECT_TRUE(caller.running()) << (door ? "door mode" : "plain");
    caller.type("k");
    Finished end = caller.finish(10s);
    EXPECT_EQ(end.exit_code, 0);
  }
}

TEST_F(DoorModeTest, ADropFileThatCannotServeSendsTheCallerNothing) {
  struct Case {
    std::string drop_file;  // empty: a drop file that does not exist
    const char *reason;
  } cases[] = {
      {door32_sys({.handle = "9"}), "names descriptor 9, which is not open"},
      {door32_sys({.comm = "1", .handle = "200"}), "names descriptor 200, which is not open"},
      {"", "cannot read the drop file"},
  };
  for (const auto &c : cases) {
    Launch run = launch(c.drop_file);
    if (c.drop_file.empty()) run.args[2] = (dir.path() / "missing.sys").string();
    SocketSession caller(run, 0);
    Finished end = caller.finish(10s);
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_EQ(end.out, "");
    EXPECT_NE(end.err.find(c.reason), std::string::npos) << end.err;
    EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
  }
}

TEST_F(DoorModeTest, DiagnosticsStayOffTheCallersScreen) {
  std::vector<std::string> bad_log = {"--log", (dir.path() / "no" / "log").string()};
  for (bool stderr_is_caller : {false, true}) {
    SocketSession caller(launch(door_sys({.seconds = "600", .graphics = "NG"}), bad_log), 0, "",
                         stderr_is_caller);
    ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
    caller.type("k");
    Finished end = caller.finish(10s);
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.out, Plain + "\r\n");
    if (!stderr_is_caller) {
      EXPECT_NE(end.err.find("cannot append to the log"), std::string::npos) << end.err;
    }
  }
}

TEST_F(DoorModeTest, TheLogGetsOneLinePerRun) {
  std::string log = (dir.path() / "runs.log").string();
  for (const char *node : {"3", "4"}) {
    Launch run = launch(door32_sys({.handle = Caller, .node = node}), {"--log", log});
    run.args.back() = quotes;
    run.args[run.args.size() - 2] = "MOTD";
    SocketSession caller(run, CallerFd);
    ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
    caller.type("k");
    EXPECT_EQ(caller.finish(10s).exit_code, 0);
  }
  std::ifstream in(log);
  std::string first, second, third;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_FALSE(std::getline(in, third));
  // The quote shown, the only one of the file, and the file.
  std::regex line(
      R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\t(\d)\tada\tMOTD\t0\t([^\t]+))");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(first, match, line)) << first;
  EXPECT_EQ(match[1], "3");
  EXPECT_EQ(match[2], quotes);
  ASSERT_TRUE(std::regex_match(second, match, line)) << second;
  EXPECT_EQ(match[1], "4");
}

// On a pseudo-terminal: the caller on the standard streams.
TEST_F(DoorModeTest, OnATerminalCtrlCIsAKeyAndLineEndsAreNotDoubled) {
  for (const char *key : {"\x03", "\x1c", "\x1a"}) {
    TerminalSession caller(launch(door32_sys({.comm = "0", .handle = "0"})));
    ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
    EXPECT_FALSE(caller.settings().c_lflag & ISIG);
    caller.type(key);
    Finished end = caller.finish(10s);
    EXPECT_EQ(end.signal, 0) << "key " << int(key[0]);
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_TRUE(testing_support::same_settings(caller.settings(), caller.settings_at_start()));
    EXPECT_EQ(end.out.find("\r\r\n"), std::string::npos) << "the terminal ends lines itself";
    EXPECT_NE(end.out.find("Anon\r\n\r\n"), std::string::npos) << end.out;
  }
}

TEST_F(DoorModeTest, ARawTerminalGetsCrLfFromTheDoor) {
  Launch run = launch(door32_sys({.comm = "0", .handle = "0"}));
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
