// SPDX-License-Identifier: MIT
// The hand-off between a BBS and quote-door on the caller's socket that a
// DOOR32.SYS names: the door ends on the caller's next key after the prompt
// and on nothing else (telnet's commands are none, on Windows too), and
// leaves every byte after the key for the BBS.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/door_handoff.h"
#include "tests/program.h"
#include "tests/test_support.h"

namespace {

using namespace handoff;
using testing_support::Finished;
using testing_support::SocketSession;

TEST_F(HandOffTest, OnADoor32SocketTheDoorEndsOnTheNextKeyAndLeavesTheRestToTheBbs) {
  Row rows[] = {
      {"Q CR LF before the door, x z after the guard",
       On::Door32Socket,
       "Q\r\n",
       {{PastGuard, "xz"}},
       'x',
       "z"},
      {"CR, its LF 50 ms later",
       On::Door32Socket,
       "",
       {{PastGuard, "\r"}, {PastGuard + 50ms, "\n"}},
       '\r',
       ""},
      {"a letter within the guard", On::Door32Socket, "", {{0ms, "k"}}, 'k', ""},
      // A client's keep-alive after the prompt is no key, and the BBS gets
      // whole commands after the key.
      {"a NOP 400 ms after the prompt, then x and the BBS's",
       On::Door32Socket,
       "",
       {{400ms, Nop}, {PastGuard + 400ms, "x\xff\xf6next"}},
       'x',
       "\xff\xf6next"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    SocketSession caller(CallerFd, row.before, false, true);
    caller.start(launch(row.line, {}, "L", caller.handle()));
    play(caller, row);
    Finished end = caller.finish(10s);
    EXPECT_FALSE(end.timed_out);
    EXPECT_EQ(end.exit_code, row.key) << end.err;
    EXPECT_EQ(caller.bbs_reads(100ms), row.bbs_reads);
  }
}

}  // namespace
