// quote-door on a pseudo-terminal: one key ends the wait, and the terminal's
// settings come back however the program ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/program.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Finished;
using testing_support::TerminalSession;

class DoorTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { path = dir.write("q.txt", "On a terminal -- Tester\n"); }

  testing_support::Launch launch(std::vector<std::string> env = {"NO_COLOR"}) {
    return {.args = {QUOTE_DOOR_PATH, "L", path}, .env = env};
  }

  // Waits for the prompt, and checks that the wait reads keys one at a time, unechoed.
  void expect_waiting(TerminalSession &session) {
    ASSERT_TRUE(session.wait_for("PRESS ANY KEY", 10s)) << session.screen();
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
  EXPECT_EQ(end.out.find('k'), std::string::npos) << "the key must not be echoed";
}

TEST_F(DoorTerminalTest, SettingsComeBackWhenASignalEndsTheWait) {
  struct Case {
    const char *what;
    int signal;
    bool typed;  // sent by typing its key rather than by kill
  } cases[] = {
      {"Ctrl-C", SIGINT, true},
      {"Ctrl-\\", SIGQUIT, true},
      {"SIGTERM", SIGTERM, false},
      {"SIGHUP", SIGHUP, false},
  };
  for (const auto &c : cases) {
    TerminalSession session(launch());
    expect_waiting(session);
    if (c.typed)
      session.type(c.signal == SIGINT ? "\x03" : "\x1c");
    else
      session.send_signal(c.signal);
    Finished end = session.finish(10s);
    EXPECT_FALSE(end.timed_out) << c.what;
    EXPECT_EQ(end.signal, c.signal) << c.what << ": the program ends by the signal";
    EXPECT_TRUE(testing_support::same_settings(session.settings(), session.settings_at_start()))
        << c.what;
  }
}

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
