// SPDX-License-Identifier: MIT
// The hand-off between a BBS and quote-door, byte for byte: the door ends on
// the caller's next key after the prompt and on nothing else (not the Enter
// that chose the door, however late a relay delivers it), and leaves every
// byte after the key for the BBS, on a socket, a telnet line or a pty.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/door_handoff.h"
#include "tests/drop_files.h"
#include "tests/program_posix.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using namespace handoff;
using testing_support::Finished;
using testing_support::Launch;
using testing_support::SocketSession;
using testing_support::TerminalSession;

TEST_F(HandOffTest, OnTelnetAndTerminalsTheDoorEndsOnTheNextKeyAndLeavesTheRestToTheBbs) {
  Row rows[] = {
      {"CR LF at the prompt, x after the guard",
       On::StdioTelnetProxy,
       "",
       {{0ms, "\r\n"}, {PastGuard, "x"}},
       'x',
       ""},
      {"CR LF relayed late, x after the guard",
       On::PtyRelay,
       "",
       {{InGuard, "\r\n"}, {PastGuard, "x"}},
       'x',
       ""},
      {"a lone CR on a pty", On::Pty, "", {{PastGuard, "\r"}}, '\r', ""},
      {"telnet commands, then x",
       On::StdioTelnetProxy,
       "",
       {{PastGuard, Nop + Naws + "x"}},
       'x',
       ""},
      // And the edges of those rules.
      {"served: CR LF at the prompt, x after the guard",
       On::Served,
       "",
       {{0ms, "\r\n"}, {PastGuard, "x"}},
       'x',
       ""},
      {"CR NUL after the guard", On::StdioTelnetProxy, "", {{PastGuard, "\r\0"s}}, '\r', ""},
      {"IAC IAC, then the BBS's",
       On::StdioTelnetProxy,
       "",
       {{PastGuard, "\xff\xff" + Nop + "z"}},
       255,
       Nop + "z"},
      {"a key and the BBS's next on a pty", On::Pty, "", {{PastGuard, "xz"}}, 'x', "z"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    Finished end;
    std::string left;
    if (row.line != On::PtyRelay && row.line != On::Pty) {
      SocketSession caller(launch(row.line), 0, row.before, false, true);
      play(caller, row);
      end = caller.finish(10s);
      left = caller.bbs_reads(100ms);
    } else {
      TerminalSession caller(launch(row.line), row.line == On::PtyRelay);
      play(caller, row);
      end = caller.finish(10s);
      left = caller.bbs_reads(100ms);
    }
    EXPECT_FALSE(end.timed_out);
    EXPECT_EQ(end.exit_code, row.key) << end.err;
    EXPECT_EQ(left, row.bbs_reads);
  }
}

// A run slowed by its module (as by a slow quote file): the caller's signal
// keys before the prompt neither stop nor kill the node, and the deadline holds.
TEST_F(HandOffTest, OnAPtyNoKeyStopsOrKillsTheDoorBeforeThePrompt) {
  struct Case {
    const char *keys;
    const char *then;  // after the guard; none: the time runs out
  } cases[] = {{"\x1a", "x"}, {"\x03", "x"}, {"\x1c", "x"}, {"\x1a\x03", nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.keys)));
    TerminalSession caller(launch(On::Pty, {"--timeout", "3"}, "SLOW"));
    bool keys_only = false;
    for (int tries = 0; tries < 250 && !keys_only; ++tries) {
      caller.read_for(20ms);
      keys_only = !(caller.settings().c_lflag & ISIG);
    }
    ASSERT_TRUE(keys_only) << "signals stay on before the prompt";
    ASSERT_EQ(caller.screen().find("KEY ]"), std::string::npos) << "the module did not spin";
    caller.type(c.keys);
    ASSERT_TRUE(caller.wait_for("KEY ]", 10s)) << caller.screen();
    EXPECT_FALSE(caller.settings().c_lflag & ISIG);
    auto prompt = std::chrono::steady_clock::now();
    if (c.then) {
      std::this_thread::sleep_until(prompt + PastGuard);
      caller.type(c.then);
    }
    Finished end = caller.finish(15s);
    EXPECT_FALSE(end.timed_out);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exit_code, c.then ? c.then[0] : 0);
    EXPECT_LT(std::chrono::steady_clock::now() - prompt, 8s) << "the deadline did not hold";
    EXPECT_TRUE(testing_support::same_settings(caller.settings(), caller.settings_at_start()));
  }
}

// Whether this system lets the tests make a mount namespace with an empty
// /dev, in which /dev/null cannot be opened.
bool can_hide_dev_null(std::string &why) {
  Finished probe =
      testing_support::run_program({.args = {"/usr/bin/unshare", "-rm", "/bin/sh", "-c",
                                             "mount -t tmpfs tmpfs /dev && ! test -e /dev/null"},
                                    .input_from_dev_null = true});
  why = "no mount namespace with an empty /dev here: " + probe.err;
  return probe.exit_code == 0;
}

// A message with a path of the server's (a LABEL that names a file) never
// reaches the caller, whose line stays open.
TEST_F(HandOffTest, MessagesNeverReachTheCallersLine) {
  struct Case {
    const char *what;
    int at;  // where the caller is
    bool without_dev_null;
  } cases[] = {
      {"descriptor 2 is the caller's socket", 2, false},
      {"standard error is the caller's too", 0, false},
      {"standard error is the caller's, and /dev/null is missing", 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    if (c.without_dev_null && !can_hide_dev_null(why)) {
      std::cout << "[  SKIPPED ] " << c.what << ": " << why << "\n";
      continue;
    }
    std::string label = dir.write("a label that names a file", "");
    // Code page 437 as it is, as in launch().
    Launch run =
        c.at == 2 ? Launch{.args = {QUOTE_DOOR_PATH, "--plugin", KEY_MODULE_PATH, "--charset=cp437",
                                    "-D", dir.write("door32.sys", door32_telnet("2")), label}}
                  : launch(On::Pty, {}, label.c_str());
    if (c.without_dev_null)
      run.args.insert(run.args.begin(), {"/usr/bin/unshare", "-rm", "/bin/sh", "-c",
                                         "mount -t tmpfs tmpfs /dev && exec \"$@\"", "sh"});
    SocketSession caller(run, c.at, "", true);
    ASSERT_TRUE(caller.wait_for("KEY ]", 10s)) << caller.screen();
    caller.read_for(PastGuard);
    caller.type("x");
    Finished end = caller.finish(10s);
    EXPECT_EQ(end.exit_code, 'x') << end.err;
    EXPECT_EQ(end.out, "[ PRESS ANY KEY ]");
    EXPECT_EQ(end.err, "") << "standard error was the caller's line";
  }
}

// The runtime's own message, for a module that calls a service this host
// does not offer, is silenced with the rest.
TEST_F(HandOffTest, AMisbehavingModuleSaysNothingOnTheCallersLine) {
  // Code page 437 as it is, as in launch(): no probe of the caller's terminal.
  Launch run{.args = {QUOTE_DOOR_PATH, "--plugin", CALLS_EMPTY_SLOT_PLUGIN_PATH, "--charset=cp437",
                      "-D", dir.write("door32.sys", door32_telnet("2"))}};
  SocketSession caller(run, 2, "", true);
  Finished end = caller.finish(10s);
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(end.out, "") << "the module's failure reached the caller";
}

// A module that calls a service this host does not offer ends the run at
// once; the caller's terminal still comes back as it was.
TEST_F(HandOffTest, AMisbehavingModuleLeavesTheTerminalAsItWas) {
  Launch run = launch(On::Pty);
  run.args[2] = CALLS_EMPTY_SLOT_PLUGIN_PATH;
  TerminalSession caller(run);
  Finished end = caller.finish(10s);
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_TRUE(testing_support::same_settings(caller.settings(), caller.settings_at_start()));
}

}  // namespace
