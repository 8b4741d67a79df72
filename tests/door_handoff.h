// SPDX-License-Identifier: MIT
// What the tests of the hand-off between a BBS and quote-door share: the
// lines a door is run on, the bytes a caller types and when, and what the
// door and then the BBS must read of them.
#ifndef TESTS_DOOR_HANDOFF_H
#define TESTS_DOOR_HANDOFF_H

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/drop_files.h"
#include "tests/program.h"
#include "tests/test_support.h"

namespace handoff {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing_support::Launch;
using testing_support::TempDir;

inline constexpr int CallerFd = 5;
// Around the door's guard on Enter after the prompt: what is meant to fall
// inside it comes at most this long after the prompt shows, what is meant to
// come after it at least the other.
inline constexpr auto InGuard = 100ms;
inline constexpr auto PastGuard = 600ms;
inline const std::string Nop = "\xff\xf1", Naws = "\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s;

inline std::string door32_telnet(const std::string &handle = std::to_string(CallerFd)) {
  return testing_support::door32_sys({.handle = handle});
}

inline std::string door_sys() { return testing_support::door_sys({.graphics = "NG"}); }

// Served: quote-door --telnet on a connection of its own, with no drop file.
enum class On { Door32Socket, StdioTelnetProxy, Served, PtyRelay, Pty };

struct Typed {
  std::chrono::milliseconds after_prompt;
  std::string bytes;
};

struct Row {
  const char *what;
  On line;
  std::string before;  // waiting on the socket when the door starts
  std::vector<Typed> typed;
  int key;                // the key the door ended on, as the key module returns it
  std::string bbs_reads;  // what the BBS reads on the line after the door
};

class HandOffTest : public ::testing::Test {
 protected:
  // The key module, which returns the key it got, as the door for this line.
  // A DOOR32.SYS names the socket's handle.
  Launch launch(On line, std::vector<std::string> options = {}, const char *label = "L",
                const std::string &handle = std::to_string(CallerFd)) {
    bool door32 = line == On::Door32Socket;
    // Code page 437 as it is, so that no probe of the caller's terminal
    // comes before the bytes these tests expect.
    std::vector<std::string> args = {QUOTE_DOOR_PATH, "--plugin", KEY_MODULE_PATH,
                                     "--charset=cp437"};
    if (line == On::Served)
      args.push_back("--telnet");
    else
      args.insert(args.end(), {"-D", dir.write(door32 ? "door32.sys" : "DOOR.SYS",
                                               door32 ? door32_telnet(handle) : door_sys())});
    if (line == On::StdioTelnetProxy) args.push_back("--telnet=proxy");
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(label);
    return {.args = args};
  }

  TempDir dir;
};

// Types each row's bytes at their times after the prompt showed.
template <typename Session>
inline void play(Session &caller, const Row &row) {
  ASSERT_TRUE(caller.wait_for("KEY ]", 10s)) << row.what << ": " << caller.screen();
  auto prompt = std::chrono::steady_clock::now();
  for (const Typed &typed : row.typed) {
    std::this_thread::sleep_until(prompt + typed.after_prompt);
    caller.type(typed.bytes);
  }
}

}  // namespace handoff

#endif
