// SPDX-License-Identifier: MIT
// quote-door on a pseudo-terminal: one key ends the wait, and the terminal's
// settings come back however the program ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/program_posix.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Finished;
using testing_support::TerminalSession;

// Runs quote-door on a pseudo-terminal and checks it from two sides: what it writes to the screen,
// and which terminal settings it holds while it waits and leaves behind when it ends. The fixture
// writes a file with one quote and builds the command line. The tests open a TerminalSession, go
// through expect_waiting before they send the key or signal under test, and read the outcome from
// finish. That order matters: input sent earlier could arrive before the program has switched the
// terminal to single keys.
class DoorTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { path = dir.write("q.txt", "On a terminal -- Tester\n"); }

  // With the default entry, NO_COLOR without an equals sign, the program still colours its output;
  // the signal test needs that for the colour reset it looks for.
  testing_support::Launch launch(std::vector<std::string> env = {"NO_COLOR"}) {
    return {.args = {QUOTE_DOOR_PATH, "L", path}, .env = env};
  }

  // Waits for the prompt, and checks that the wait reads keys one at a time, unechoed.
  void expect_waiting(TerminalSession &session) {
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_TRUE(session.wait_for("PRESS ANY KEY", 10s)) << session.screen();
    // The bracket is waited for apart from the words, because a colour sequence stands between
    // them when colours are on.
    ASSERT_TRUE(session.wait_for(" ]", 10s)) << session.screen();
    termios waiting = session.settings();
    EXPECT_FALSE(waiting.c_lflag & ICANON);
    EXPECT_FALSE(waiting.c_lflag & ECHO);
    EXPECT_TRUE(waiting.c_lflag & ISIG) << "Ctrl-C must still interrupt";
  }

  testing_support::TempDir dir;
  std::string path;
};

TEST_F(DoorTerminalTest, OneKeyWithoutEnterEndsTheWait) {
  TerminalSession session(launch());
  expect_waiting(session);
  session.type("k");
  Finished end = session.finish(10s);
  EXPECT_FALSE(end.timed_out);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_TRUE(testing_support::same_settings(session.settings(), session.settings_at_start()));
  // The quote has no small k and the prompt is in capitals, so a k could come only from an echo.
  EXPECT_EQ(end.out.find('k'), std::string::npos) << "the key must not be echoed";
}

TEST_F(DoorTerminalTest, SettingsComeBackWhenASignalEndsTheWait) {
  struct Case {
    const char *what;
    int signal;
    bool typed;  // sent by typing its key rather than by kill
  } cases[] = {
      {"Ctrl-C", SIGINT, true},  {"Ctrl-\\", SIGQUIT, true},  {"SIGTERM", SIGTERM, false},
      {"SIGHUP", SIGHUP, false}, {"SIGUSR1", SIGUSR1, false}, {"SIGALRM", SIGALRM, false},
  };
  for (const auto &c : cases) {
    TerminalSession session(launch());
    expect_waiting(session);
    // The terminal itself turns the bytes 0x03 and 0x1c into SIGINT and SIGQUIT, which works only
    // while ISIG is on; the other signals go straight to the process.
    if (c.typed)
      session.type(c.signal == SIGINT ? "\x03" : "\x1c");
    else
      session.send_signal(c.signal);
    Finished end = session.finish(10s);
    EXPECT_FALSE(end.timed_out) << c.what;
    // Restoring the settings and then calling exit would not pass: the parent must see a death by
    // this very signal.
    EXPECT_EQ(end.signal, c.signal) << c.what << ": the program ends by the signal";
    EXPECT_TRUE(testing_support::same_settings(session.settings(), session.settings_at_start()))
        << c.what;
    // A hang-up leaves no terminal to write to.
    EXPECT_EQ(end.out.ends_with("\x1b[0m"), c.signal != SIGHUP)
        << c.what << ": the colour is reset";
  }
}

TEST_F(DoorTerminalTest, ASignalTheParentIgnoresStaysIgnored) {
  testing_support::Launch run = launch();
  // An ignored signal stays ignored across exec, so quote-door starts with SIGINT ignored. The
  // last "sh" fills $0, and the door's own command line becomes "$@".
  run.args.insert(run.args.begin(), {"/bin/sh", "-c", "trap '' INT && exec \"$@\"", "sh"});
  TerminalSession session(run);
  expect_waiting(session);
  session.type("\x03");
  session.read_for(300ms);
  EXPECT_TRUE(session.running()) << "Ctrl-C ended the wait though SIGINT is ignored";
  session.type("k");
  Finished end = session.finish(10s);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.exit_code, 0);
}

// Ctrl-Z in a shell with job control: a normal terminal while stopped, single
// keys again after fg. With a deadline the run is two processes, which
// Ctrl-Z stops together.
TEST_F(DoorTerminalTest, CtrlZGivesTheTerminalBackUntilFg) {
  struct Case {
    std::vector<std::string> shell;
    const char *options;
  } cases[] = {
      {{"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"}, ""},
      {{"/bin/dash", "-i"}, ""},
      {{"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"}, " --timeout 60"},
  };
  for (const auto &c : cases) {
    TerminalSession session({.args = c.shell, .env = {"NO_COLOR", "PS1=ready> "}});
    ASSERT_TRUE(session.wait_for("ready> ", 10s)) << session.screen();
    session.type(std::string(QUOTE_DOOR_PATH) + c.options + " L " + path + "\n");
    expect_waiting(session);
    session.type("\x1a");
    ASSERT_TRUE(session.wait_for("Stopped", 10s)) << c.shell[0] << ": " << session.screen();
    // Read while the job is stopped, so these are the settings the shell's user would type under.
    termios stopped = session.settings();
    EXPECT_TRUE(stopped.c_lflag & ICANON) << c.shell[0];
    EXPECT_TRUE(stopped.c_lflag & ECHO) << c.shell[0];
    session.type("fg\n");
    bool single_keys = false;
    // The resumed program sets the terminal again in its own time, so the settings are polled: 250
    // turns of 20 ms, about 5 s, stretched by the time factor.
    for (int tries = 0; tries < 250 * testing_support::time_factor() && !single_keys; ++tries) {
      session.read_for(20ms);
      single_keys = !(session.settings().c_lflag & (ICANON | ECHO));
    }
    EXPECT_TRUE(single_keys) << c.shell[0] << ": not single keys after fg";
    // The search starts here because the screen already holds an earlier "ready> ", which would
    // end the wait at once.
    size_t before = session.screen().size();
    session.type("k");
    ASSERT_TRUE(session.wait_for("ready> ", 10s, before)) << session.screen();
    EXPECT_EQ(session.screen().find('k', before), std::string::npos) << "the key was echoed";
    session.type("exit\n");
    Finished end = session.finish(10s);
    EXPECT_FALSE(end.timed_out) << c.shell[0];
  }
}

// Only a NO_COLOR with a value that is not empty turns the colours off.
TEST_F(DoorTerminalTest, ColoursOnATerminalUnlessNoColorIsSet) {
  struct Case {
    std::vector<std::string> env;
    bool colored;
  } cases[] = {
      {{"NO_COLOR"}, true},
      {{"NO_COLOR="}, true},
      {{"NO_COLOR=1"}, false},
  };
  for (const auto &c : cases) {
    TerminalSession session(launch(c.env));
    expect_waiting(session);
    session.type(" ");
    Finished end = session.finish(10s);
    EXPECT_EQ(end.out.find("\x1b[") != std::string::npos, c.colored) << c.env[0];
    EXPECT_EQ(end.out.ends_with("\x1b[0m"), c.colored) << c.env[0];
  }
}

}  // namespace
