// SPDX-License-Identifier: MIT
// quote-door asking a door's caller's terminal what it shows and how wide it
// is, against scripted terminals on a BBS's socket: the quote in the set and
// width they answered, and nothing of the probe a key or left for the BBS.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/drop_files.h"
#include "tests/program.h"
#include "tests/test_platform.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Finished;
using testing_support::Launch;
using testing_support::scaled;
using testing_support::SocketSession;

constexpr int CallerFd = 5;
const std::string Probe = "\x1b[s\x1b[6n\xc3\xa4\x1b[6n\x1b[999C\x1b[6n";
const std::string Erase = "\x1b[u\x1b[K";
const std::string Prompt = "[ PRESS ANY KEY ]";

// The plug-in's lines at 80 columns, é in the caller's set.
std::string full_width(const std::string &e) {
  return "  Caf" + e +
         " au lait and a line long enough that a caller of forty columns gets it\r\n" +
         "  re-flowed. -- Anon\r\n\r\n" + std::string(31, ' ') + Prompt + "\r\n";
}
// The same at 40 columns.
std::string forty_columns(const std::string &e) {
  return "  Caf" + e + " au lait and a line long enough\r\n" +
         "  that a caller of forty columns gets it\r\n" + "  re-flowed. -- Anon\r\n\r\n" +
         std::string(11, ' ') + Prompt + "\r\n";
}

class DoorProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quotes = testing_support::plugin_path(
        dir.write("q.txt",
                  "Caf\x82 au lait and a line long enough that a caller of forty columns gets it "
                  "re-flowed. -- Anon\n"));
  }

  Launch launch(SocketSession &caller, std::vector<std::string> options = {}) {
    std::vector<std::string> args = {
        QUOTE_DOOR_PATH, "--color=never", "-D",
        dir.write("door32.sys", testing_support::door32_sys({.handle = caller.handle()}))};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"L", quotes});
    return {.args = args};
  }

  testing_support::TempDir dir;
  std::string quotes;
};

TEST_F(DoorProbeTest, TheQuoteComesInTheSetAndWidthTheTerminalAnswered) {
  struct Case {
    const char *what;
    std::string answer;  // to the probe, once it has come
    std::string shown;   // after the probe and its erasure
  } cases[] = {
      // "\xc3\xa4" took one column: UTF-8.
      {"a UTF-8 terminal of 80 columns", "\x1b[5;1R\x1b[5;2R\x1b[5;80R", full_width("\xc3\xa9")},
      // Two columns: code page 437.
      {"a code page 437 terminal of 40 columns", "\x1b[5;1R\x1b[5;3R\x1b[5;40R",
       forty_columns("\x82")},
      {"a UTF-8 terminal of 40 columns, the cursor mid-line", "\x1b[2;7R\x1b[2;8R\x1b[2;40R",
       forty_columns("\xc3\xa9")},
      {"no answer: code page 437, as wide as written", "", full_width("\x82")},
      {"keys typed during the probe do not count", "xy\x1b[5;1Rz\x1b[5;3R\r\x1b[5;80R",
       full_width("\x82")},
      {"junk, half a report and one 10 KB long",
       "junk\x1b[12;\x1b[" + std::string(10000, '9') + "x;\x1b[1;", full_width("\x82")},
      {"a width of 10,000", "\x1b[5;1R\x1b[5;2R\x1b[5;10000R", full_width("\xc3\xa9")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SocketSession caller(CallerFd);
    caller.start(launch(caller));
    ASSERT_TRUE(caller.wait_for(Probe, scaled(10s))) << testing::PrintToString(caller.screen());
    if (!c.answer.empty()) caller.type(c.answer);
    ASSERT_TRUE(caller.wait_for(Prompt, scaled(10s))) << testing::PrintToString(caller.screen());
    caller.read_for(scaled(400ms));  // past the guard on an Enter
    EXPECT_TRUE(caller.running()) << "an answer ended the key wait";
    caller.type("k");
    Finished end = caller.finish(scaled(10s));
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.out, Probe + Erase + c.shown);
  }
}

// Answers after the probe's second: the quote comes as code page 437, and
// the answers, when they come, are no key; an ESC that starts none is one.
TEST_F(DoorProbeTest, ALateAnswerIsSwallowedAndALoneEscapeIsTheKey) {
  struct Case {
    const char *what;
    std::string late;  // after the prompt
    bool ends;
  } cases[] = {
      {"a late answer", "\x1b[5;1R\x1b[5;2R\x1b[5;80R", false},
      {"a late answer in pieces", "\x1b[5;", false},
      {"a lone ESC", "\x1b", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SocketSession caller(CallerFd);
    caller.start(launch(caller));
    ASSERT_TRUE(caller.wait_for(Prompt, scaled(10s))) << testing::PrintToString(caller.screen());
    caller.read_for(scaled(400ms));
    caller.type(c.late);
    // A lone ESC ends the wait once nothing has followed it for 50 ms.
    auto until = std::chrono::steady_clock::now() + scaled(1s);
    while (caller.running() && std::chrono::steady_clock::now() < until) caller.read_for(50ms);
    EXPECT_EQ(caller.running(), !c.ends);
    if (!c.ends)
      caller.type(
          "1;2R"
          "k");
    Finished end = caller.finish(scaled(10s));
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.out, Probe + Erase + full_width("\x82"));
  }
}

// What is given is not asked: a set, and with it a width.
TEST_F(DoorProbeTest, WithACharsetNothingIsAsked) {
  struct Case {
    std::vector<std::string> options;
    std::string shown;
  } cases[] = {
      {{"--charset=cp437"}, full_width("\x82")},
      {{"--charset=utf8", "--columns", "40"}, forty_columns("\xc3\xa9")},
      {{"--charset=ascii", "--columns=80"}, full_width("e")},
  };
  for (const Case &c : cases) {
    SocketSession caller(CallerFd);
    caller.start(launch(caller, c.options));
    ASSERT_TRUE(caller.wait_for(Prompt, scaled(10s))) << testing::PrintToString(caller.screen());
    caller.read_for(scaled(400ms));
    caller.type("k");
    Finished end = caller.finish(scaled(10s));
    EXPECT_EQ(end.out, c.shown) << testing::PrintToString(c.options);
  }
}

}  // namespace
