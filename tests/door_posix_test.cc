// SPDX-License-Identifier: MIT
// quote-door where only POSIX can put it: named by a symbolic link, started
// by a shell that points its output at /dev/full, limits its descriptors or
// hands it a home that is a loop of symbolic links.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/program.h"
#include "tests/test_support.h"

namespace {

using testing_support::Finished;
using testing_support::TempDir;

const std::string Door = QUOTE_DOOR_PATH;

TEST(DoorCommandLine, ControlCharactersInMessagesAreEscaped) {
  TempDir dir;
  std::string named = (dir.path() / "quote\x1b]0;door").string();
  std::filesystem::create_symlink(Door, named);
  Finished run = testing_support::run_program(
      {.args = {named, "--pick", "\x1b[2J\a"}, .input_from_dev_null = true});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\a'), std::string::npos) << run.err;
  EXPECT_TRUE(run.err.starts_with("quote\\x1b]0;door: ")) << run.err;
  EXPECT_NE(run.err.find("'\\x1b[2J\\x07'"), std::string::npos) << run.err;
}

TEST(DoorCommandLine, AWriteErrorOfHelpOrVersionFails) {
  for (const char *option : {"--help", "-h", "--version"}) {
    Finished run = testing_support::run_program(
        {.args = {"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", Door, option},
         .input_from_dev_null = true});
    EXPECT_EQ(run.exit_code, 1) << option;
    EXPECT_NE(run.err.find("write error: No space left on device"), std::string::npos) << run.err;
  }
}

TEST(DoorCommandLine, AHomeThatCannotBeOpenedSaysWhy) {
  TempDir dir;
  std::string file = dir.write("plain-file", "not a folder\n");
  std::string loop = (dir.path() / "loop").string();
  ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
  struct Case {
    std::string command;
    int status;
    const char *reason;
    bool points_to_help;  // only a bad value does
  } cases[] = {
      {"exec \"$0\" --home /nonexistent", 2, "No such file or directory", true},
      {"exec \"$0\" --home " + file, 2, "Not a directory", true},
      {"exec \"$0\" --home " + loop, 1, "Too many levels of symbolic links", false},
  };
  for (const auto &c : cases) {
    Finished run = testing_support::run_program(
        {.args = {"/bin/sh", "-c", c.command, Door}, .input_from_dev_null = true});
    EXPECT_EQ(run.exit_code, c.status) << c.command;
    EXPECT_EQ(run.out, "") << c.command;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.command << ": " << run.err;
    EXPECT_EQ(run.err.find("--help") != std::string::npos, c.points_to_help) << run.err;
  }
  // The home is kept by its path, not by a descriptor held open, so one
  // descriptor past the standard streams, for the module, is enough; the
  // sanitizers' checks and the emulator need more of their own.
#ifdef QUOTE_SANITIZE
  GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
  if (testing_support::under_emulator())
    GTEST_SKIP() << "the emulator needs descriptors of its own to start the program";
  Finished run = testing_support::run_program(
      {.args = {"/bin/sh", "-c", "ulimit -n 4 && exec \"$0\" --no-wait", Door},
       .input_from_dev_null = true});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find(recording::Prompt), std::string::npos) << run.out;
}

}  // namespace
