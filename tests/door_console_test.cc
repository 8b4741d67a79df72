// SPDX-License-Identifier: MIT
// quote-door on the Windows console, a local caller's: the console waits for
// one key, takes Ctrl-C for one, drops what was typed before, and is put
// back as it was. It needs a real console: wine gives one under a
// pseudo-terminal, and QUOTE_TEST_CONSOLE says that one is there.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/door_mode.h"
#include "tests/drop_files.h"
#include "tests/program_windows.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

class DoorConsoleTest : public DoorModeTest {
 protected:
  void SetUp() override {
    std::string why;
    if (!has_console(why)) {
      if (std::getenv("QUOTE_TEST_CONSOLE")) FAIL() << why;
      GTEST_SKIP() << why;
    }
    DoorModeTest::SetUp();
  }

  // A local caller of plain ASCII: wine's console keeps escapes in its
  // screen as they were written.
  Launch local() {
    return launch(door32_sys({.comm = "0", .handle = "0", .emulation = "0"}), {"--timeout", "30"});
  }
};

TEST_F(DoorConsoleTest, OneKeyEndsTheWaitAndTheConsoleIsPutBack) {
  for (const char *key : {"k", "\x03", "\x1a"}) {
    ConsoleSession caller(local());
    ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
    EXPECT_NE(caller.screen().find("  Be brief. -- Anon"), std::string::npos) << caller.screen();
    EXPECT_EQ(
        caller.input_mode() & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT), 0u)
        << "key " << int(key[0]);
    caller.type(key);
    Finished end = caller.finish(10s);
    EXPECT_FALSE(end.timed_out) << "key " << int(key[0]);
    EXPECT_EQ(end.exit_code, 0) << "key " << int(key[0]);
    EXPECT_EQ(end.err, "");
    EXPECT_EQ(caller.input_mode(), caller.input_mode_at_start());
  }
}

TEST_F(DoorConsoleTest, KeysTypedBeforeThePromptDoNotCount) {
  ConsoleSession caller(local());
  caller.type("menu\r");
  ASSERT_TRUE(caller.wait_for(" ]", 10s)) << caller.screen();
  Sleep(static_cast<DWORD>(scaled(300ms).count()));
  EXPECT_TRUE(caller.running()) << "type-ahead ended the wait";
  caller.type("k");
  Finished end = caller.finish(10s);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(caller.input_mode(), caller.input_mode_at_start());
}

}  // namespace
