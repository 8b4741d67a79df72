// SPDX-License-Identifier: MIT
// The example scripts a sysop installs, run as they are against temporary
// folders, with the built quote-door first on their PATH: bbs-door.sh and
// motd.sh, with good input and bad.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/drop_files.h"
#include "tests/program_posix.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Finished;
using testing_support::Launch;
using testing_support::TempDir;

const std::string Examples = QUOTE_DOOR_EXAMPLES;

std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The quote-door on a script's PATH: the built one, reading this configuration
// file as an installed copy reads its own. Gives the PATH entry.
std::string quote_door_reading(const TempDir &dir, const std::string &configuration) {
  std::filesystem::create_directory(dir.path() / "bin");
  std::string config = dir.write("quote-door.conf", configuration);
  std::string wrapper =
      dir.write("bin/quote-door", "#!/bin/sh\nexec '" + std::string(QUOTE_DOOR_PATH) +
                                      "' --config '" + config + "' \"$@\"\n");
  EXPECT_EQ(chmod(wrapper.c_str(), 0700), 0);
  return "PATH=" + (dir.path() / "bin").string() + ":/usr/bin:/bin";
}

// A BBS node's door command: the caller's drop file in the node's folder, in
// whatever case the BBS writes its name, the quotes and the log where the
// configuration names them.
TEST(BbsDoorExample, ServesTheNodesCallerAndLogsTheRun) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "quotes");
  dir.write("quotes/QUOTES.DAT", "From the node's door -- The sysop\n");
  std::string log = (dir.path() / "runs.log").string();
  std::string path = quote_door_reading(
      dir, "home = " + (dir.path() / "quotes").string() + "\nlog = " + log + "\n");
  std::string script = Examples + "/bbs-door.sh";
  const std::string drop_names[] = {"door32.sys", "DOOR32.SYS", "Door32.Sys"};
  for (const std::string &name : drop_names) {
    std::string node = "node-" + name;
    std::filesystem::create_directories(dir.path() / node);
    dir.write(node + "/" + name, testing_support::door32_sys({.comm = "0", .emulation = "0"}));
    // The caller on the standard streams, as DOOR32.SYS's comm type 0 says.
    testing_support::SocketSession caller(
        {.args = {script, (dir.path() / node).string()}, .env = {path}}, 0);
    ASSERT_TRUE(caller.wait_for(" ]", 10s)) << name << ": " << caller.screen();
    caller.type("k");
    Finished run = caller.finish(10s);
    EXPECT_EQ(run.exit_code, 0) << name << ": " << run.err;
    EXPECT_NE(run.out.find("From the node's door -- The sysop\r\n"), std::string::npos)
        << name << ": " << run.out;
  }
  std::string lines = read_file(log);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), std::size(drop_names)) << lines;
  EXPECT_NE(lines.find("\t3\tada\tORVA\t0\t"), std::string::npos) << lines;

  Finished no_folder =
      testing_support::run_program({.args = {script}, .input_from_dev_null = true, .env = {path}});
  EXPECT_NE(no_folder.exit_code, 0);
  EXPECT_NE(no_folder.err.find("usage: bbs-door.sh NODE_FOLDER"), std::string::npos)
      << no_folder.err;
  Finished no_drop_file = testing_support::run_program(
      {.args = {script, (dir.path() / "quotes").string()}, .input = "k", .env = {path}});
  EXPECT_EQ(no_drop_file.exit_code, 1);
  EXPECT_EQ(no_drop_file.out, "");
  EXPECT_NE(no_drop_file.err.find("cannot read the drop file"), std::string::npos)
      << no_drop_file.err;
}

// A login's quote: on a terminal it shows and ends without a key; elsewhere
// (a script's output, scp) nothing is written.
TEST(MotdExample, AQuoteOnATerminalOnly) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "quotes");
  dir.write("quotes/QUOTES.DAT", "Good morning -- The login\n");
  std::string path = quote_door_reading(dir, "home = " + (dir.path() / "quotes").string() + "\n");
  std::string script = Examples + "/motd.sh";
  testing_support::TerminalSession session({.args = {script}, .env = {path}});
  Finished shown = session.finish(10s);
  EXPECT_FALSE(shown.timed_out);
  EXPECT_EQ(shown.exit_code, 0);
  EXPECT_NE(shown.out.find("Good morning"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("-- The login"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("PRESS ANY KEY"), std::string::npos) << shown.out;

  Finished piped =
      testing_support::run_program({.args = {script}, .input_from_dev_null = true, .env = {path}});
  EXPECT_EQ(piped.exit_code, 0);
  EXPECT_EQ(piped.out, "");
  // A quotes' folder that is not there is said, on the terminal too.
  std::string nowhere = quote_door_reading(dir, "home = " + dir.path().string() + "/no\n");
  testing_support::TerminalSession missing({.args = {script}, .env = {nowhere}});
  Finished said = missing.finish(10s);
  EXPECT_NE(said.out.find("No such file or directory"), std::string::npos) << said.out;
}

}  // namespace
