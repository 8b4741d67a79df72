// SPDX-License-Identifier: MIT
// A run is confined before the module's code runs: a module that tries to
// read what is not its quotes, write, open a socket or start a program
// fails at each, and still shows its quote with the calls it is allowed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/program.h"
#include "tests/test_support.h"

namespace {

using testing_support::Finished;
using testing_support::TempDir;

const std::string Door = QUOTE_DOOR_PATH;

// The sandbox line of --version, which says which layers this kernel gives.
std::string sandbox_layers() {
  Finished version = testing_support::run_program({.args = {Door, "--version"}});
  size_t at = version.out.find("sandbox: ");
  return at == std::string::npos ? "" : version.out.substr(at, version.out.find('\n', at) - at);
}

struct SandboxTest : testing::Test {
  void SetUp() override {
    std::string layers = sandbox_layers();
    if (layers.find("Landlock on") == std::string::npos ||
        layers.find("seccomp on") == std::string::npos)
      GTEST_SKIP() << "this build or kernel does not give every layer: " << layers;
    std::filesystem::create_directory(home);
    dir.write("home/QUOTES.DAT", "Kept inside. -- A sandbox\n");
  }
  Finished run(std::vector<std::string> options) {
    std::vector<std::string> args = {Door,     "--color=never", "--plugin", ESCAPE_PLUGIN_PATH,
                                     "--home", home.string()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(home.string());  // the label, where the module tries to make its file
    return testing_support::run_program({.args = args, .input_from_dev_null = true});
  }
  TempDir dir;
  std::filesystem::path home = dir.path() / "home";
};

TEST_F(SandboxTest, AModuleCanNeitherReadNorWriteNorConnectNorStartAProgram) {
  Finished run = this->run({});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::string made = (home / "made-by-the-module").string();
  EXPECT_EQ(run.out,
            "read /etc/passwd: Permission denied\n"
            "make " +
                made +
                ": Permission denied\n"
                "open a socket: Operation not permitted\n"
                "Kept inside. -- A sandbox\n[ PRESS ANY KEY ]"
                "start /bin/sh: Operation not permitted\n");
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_EQ(run.err, "");
}

// The same module unconfined does each, which shows that the refusals above are the sandbox's.
TEST_F(SandboxTest, WithoutTheSandboxTheSameModuleDoesEach) {
  Finished run = this->run({"--no-sandbox"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::string made = (home / "made-by-the-module").string();
  EXPECT_EQ(run.out,
            "read /etc/passwd: done\n"
            "make " +
                made +
                ": done\n"
                "open a socket: done\n"
                "Kept inside. -- A sandbox\n[ PRESS ANY KEY ]"
                "the shell ran\n");
  EXPECT_TRUE(std::filesystem::exists(made));
}

// What a confined run may read is worked out from its options: each way of
// naming a quote file still reaches it.
TEST_F(SandboxTest, EveryWayOfNamingAQuoteFileStillReadsIt) {
  std::filesystem::create_directories(dir.path() / "work" / "sub");
  std::filesystem::create_directories(dir.path() / "elsewhere");
  dir.write("work/sub/q.txt", "Found by case. -- A walk\n");
  dir.write("elsewhere/real.txt", "Read through a link. -- A target\n");
  std::filesystem::create_symlink(dir.path() / "elsewhere" / "real.txt",
                                  dir.path() / "work" / "link.txt");
  std::filesystem::create_symlink(dir.path() / "elsewhere" / "real.txt", home / "Quotes.Dat");
  std::filesystem::remove(home / "QUOTES.DAT");
  struct Case {
    std::vector<std::string> args;
    std::string shown;
  } cases[] = {
      {{"L", "SUB\\Q.TXT"}, "Found by case. -- A walk"},
      {{"L", "sub/q.txt"}, "Found by case. -- A walk"},
      {{"L", "link.txt"}, "Read through a link. -- A target"},
      {{"--file", "link.txt"}, "Read through a link. -- A target"},
      {{"--home", home.string()}, "Read through a link. -- A target"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = {Door, "--no-wait", "--color=never"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Finished run = testing_support::run_program(
        {.args = args, .input_from_dev_null = true, .cwd = (dir.path() / "work").string()});
    EXPECT_EQ(run.out, "  " + c.shown + "\n" + recording::Prompt) << c.args.back() << run.err;
    EXPECT_EQ(run.err, "") << c.args.back();
  }
}

// The module is loaded before the sandbox, for a run and for --list alike,
// so that neither maps code once confined.
TEST_F(SandboxTest, NeitherARunNorAListingMapsCode) {
  std::string file = dir.write("q.txt", "Kept inside. -- A sandbox\n*\nSecond. -- Two\n");
  const std::string refused = "map code: Operation not permitted\n";
  Finished run =
      testing_support::run_program({.args = {Door, "--no-wait", "--color=never", "--plugin",
                                             MAP_CODE_PLUGIN_PATH, "--file", file},
                                    .input_from_dev_null = true});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, refused + "Kept inside. -- A sandbox\n[ PRESS ANY KEY ]");
  Finished list = testing_support::run_program(
      {.args = {Door, "--list", file, "--color=never", "--plugin", MAP_CODE_PLUGIN_PATH}});
  EXPECT_EQ(list.exit_code, 0) << list.err;
  EXPECT_EQ(list.out, "--- quote 0 (line 1) ---\n" + refused +
                          "Kept inside. -- A sandbox\n--- quote 1 (line 3) ---\n" + refused +
                          "Second. -- Two\n");
  EXPECT_EQ(list.err, "");
}

}  // namespace
