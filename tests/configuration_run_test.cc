// SPDX-License-Identifier: MIT
// quote-door run with a configuration file: the sysop's settings reach the
// run, a bad file stops it before the caller sees anything, and --version and
// --check name the file read.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "recording_host/shown.h"
#include "tests/sysop_support.h"

namespace {

using namespace std::chrono_literals;
using sysop_support::door_in;
using testing_support::Finished;
using testing_support::TempDir;

// Gives each test a temporary folder holding a one-quote home, which the tests name in
// configuration files they write and pass with --config. Two tests compare the door's output with
// the quote and path made here, and the last runs the door on a socket to show that a refused file
// sends nothing down it.
class ConfigurationRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder has to exist before the quote file is written into it.
    std::filesystem::create_directory(dir.path() / "quotes");
    dir.write("quotes/QUOTES.DAT", "The sysop's own. -- Sysop\n");
    home = (dir.path() / "quotes").string();
  }
  TempDir dir;
  std::string home;
};

TEST_F(ConfigurationRunTest, TheFilesSettingsReachTheRun) {
  std::string config =
      dir.write("q.conf", "# every node\nhome = " + home + "\ncolor = never\nutf8 = no\n");
  // With --no-wait the run ends at the prompt without a key, so the whole output can be compared
  // exactly.
  Finished run = door_in(dir, {"--config", config, "--no-wait"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "  The sysop's own. -- Sysop\n" + recording::Prompt);
  EXPECT_EQ(run.err, "");
  // The command line wins: its own home, its own colours.
  std::filesystem::create_directories(dir.path() / "mine");
  dir.write("mine/QUOTES.DAT", "Mine -- Me\n");
  // Only the home is overridden here; the rest of q.conf still applies. The relative "mine" is
  // found because the door runs in dir.
  Finished over = door_in(dir, {"--config", config, "--home", "mine", "--no-wait"});
  EXPECT_EQ(over.out, "  Mine -- Me\n" + recording::Prompt);
}

TEST_F(ConfigurationRunTest, VersionAndCheckNameTheFileRead) {
  std::string config = dir.write("q.conf", "home = " + home + "\n");
  Finished version = door_in(dir, {"--config", config, "--version"});
  EXPECT_EQ(version.exit_code, 0);
  // The sandbox's line follows.
  EXPECT_TRUE(version.out.starts_with(
      "quote-door " QUOTE_DOOR_VERSION "\nconfiguration: " + config + "\nsandbox: "))
      << version.out;
  Finished check = door_in(dir, {"--config", config, "--check"});
  EXPECT_EQ(check.exit_code, 0) << check.err;
  // The file's only quote is number 0 and both longest and shortest; its 25 bytes leave out the
  // newline that SetUp wrote.
  EXPECT_EQ(check.out, "configuration: " + config + "\n" + home +
                           "/QUOTES.DAT: 1 quote; longest quote 0 (line 1, 25 bytes); shortest "
                           "quote 0 (line 1, 25 bytes); 0 warnings\n");
  Finished none = door_in(dir, {"--no-config", "--version"});
  EXPECT_TRUE(none.out.starts_with("quote-door " QUOTE_DOOR_VERSION
                                   "\nconfiguration: none (--no-config)\nsandbox: "))
      << none.out;
}

// Each bad file: one line naming it (and its line), status 2, and nothing
// sent to a caller on the standard streams as a door.
TEST_F(ConfigurationRunTest, ABadFileStopsTheRunBeforeTheCaller) {
  std::string fifo = (dir.path() / "fifo.conf").string();
  // Without the FIFO its row would meet a missing file and a different error, so a failure here
  // ends the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The second line, 0, matches the descriptor number given to SocketSession below.
  std::string drop = dir.write("door32.sys",
                               "0\r\n0\r\n38400\r\nSome BBS\r\n1\r\nAda Lovelace\r\nada\r\n255\r\n"
                               "46\r\n1\r\n3\r\n");
  // The ELF bytes are given with their length, 8, because the last is a NUL that would otherwise
  // end the string. The literal is split after \x7F since E is also a hex digit and would join the
  // escape.
  struct Row {
    std::string path;
    std::string error;
  } rows[] = {
      {dir.write("binary.conf", std::string("\x7F"
                                            "ELF\x02\x01\x01\0",
                                            8)),
       ":1: byte 0x7F: a configuration file is text"},
      {fifo, ": refused as not a regular file"},
      {dir.write("long.conf", "home = /srv\nlog = " + std::string(4096, 'l') + "\n"),
       ":2: a line over 4096 bytes, longer than any setting"},
      {dir.write("range.conf", "timeout = 99999999999\n"),
       ":1: invalid value '99999999999' for 'timeout': whole seconds from 1 to 31622400 (a "
       "year)"},
      {dir.write("shares.conf", "file = 70%:a\nfile = 40%:b\n"),
       ":2: the quote files' percentages add up to 110% (70% + 40%), over 100%"},
      {dir.write("typo.conf", "hmoe = /srv\n"),
       ":1: unknown key 'hmoe'; the closest key is 'home'"},
      {(dir.path() / "absent.conf").string(), ": not found"},
      {dir.write("home.conf", "# the quotes\nhome = /nonexistent/quotes\n"),
       ":2: home /nonexistent/quotes: No such file or directory"},
  };
  for (const Row &row : rows) {
    testing_support::SocketSession caller(
        {.args = {QUOTE_DOOR_PATH, "--config", row.path, "-D", drop}, .cwd = dir.path().string()},
        0);
    Finished end = caller.finish(10s);
    EXPECT_EQ(end.exit_code, 2) << row.path;
    EXPECT_EQ(end.out, "") << "the caller saw something, " << row.path;
    // Comparing the whole of standard error also proves that no second line follows.
    EXPECT_EQ(end.err, "quote-door: " + row.path + row.error + "\n");
  }
}

}  // namespace
