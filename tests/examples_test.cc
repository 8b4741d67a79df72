// SPDX-License-Identifier: MIT
// The example scripts a sysop installs, run as they are against temporary
// folders, with the built quote-door first on their PATH: import-fortunes,
// bbs-door.sh and motd.sh, with good input and bad.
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
const std::string Path =
    "PATH=" + std::filesystem::path(QUOTE_DOOR_PATH).parent_path().string() + ":/usr/bin:/bin";

std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Finished run_script(const std::string &script, std::vector<std::string> args,
                    std::vector<std::string> env = {}, const std::string &input = "") {
  args.insert(args.begin(), Examples + "/" + script);
  env.push_back(Path);
  return testing_support::run_program(
      {.args = args, .input = input, .input_from_dev_null = input.empty(), .env = env});
}

// The names in a folder, to see that nothing was left behind.
std::vector<std::string> names_in(const std::filesystem::path &folder) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ImportFortunesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.path() / "quotes");
    live = dir.write("quotes/QUOTES.DAT", "The live quote -- Still here\n");
    chmod(live.c_str(), 0640);
    dir.write("one", "Caf\xc3\xa9 au lait\n\t-- A waiter\n%\nSecond\n");
    dir.write("two", "Third\n%\nFourth\n%\n");
  }

  Finished import(const std::vector<std::string> &fortunes, std::vector<std::string> env = {}) {
    std::vector<std::string> args = {"-d", (dir.path() / "quotes").string()};
    for (const std::string &file : fortunes) args.push_back((dir.path() / file).string());
    return run_script("import-fortunes", args, env);
  }

  TempDir dir;
  std::string live;
};

TEST_F(ImportFortunesTest, PutsTheConvertedCollectionsInPlace) {
  Finished run = import({"one", "two"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("import-fortunes: 4 quotes put in place as " + live), std::string::npos)
      << run.out;
  // Code page 437's e acute, a separator after each quote, and the live file's mode.
  EXPECT_EQ(read_file(live), "Caf\x82 au lait\n-- A waiter\n*\nSecond\n*\nThird\n*\nFourth\n*\n");
  struct stat info;
  ASSERT_EQ(stat(live.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(names_in(dir.path() / "quotes"), std::vector<std::string>{"QUOTES.DAT"});
}

// Whatever step fails, the live file stays byte for byte as it was, the
// temporary file is gone, and the script says why with a status that is not 0.
TEST_F(ImportFortunesTest, AFailedStepLeavesTheLiveFileAsItWas) {
  dir.write("none", "%\n%\n");
  dir.write("latin1", "Caf\xe9\n");
  dir.write("binary", std::string("\0\0\0\2", 4) + "index");
  struct Row {
    std::vector<std::string> fortunes;
    std::vector<std::string> env;
    std::string said;
  } rows[] = {
      {{"missing"}, {}, "the conversion failed (see above)"},
      {{"one", "missing"}, {}, "the conversion failed (see above)"},
      {{"binary"}, {}, "the conversion failed (see above)"},
      {{"none"}, {}, "the new quotes hold no quote"},
      // Not UTF-8: the character-set step fails.
      {{"latin1"}, {}, "the conversion failed (see above)"},
      {{"one"}, {"FORTUNE_CHARSET=NO-SUCH-CHARSET"}, "the conversion failed (see above)"},
  };
  const std::string before = read_file(live);
  for (const Row &row : rows) {
    Finished run = import(row.fortunes, row.env);
    EXPECT_NE(run.exit_code, 0) << row.fortunes[0];
    EXPECT_NE(run.err.find("import-fortunes: " + row.said + "; " + live + " is left as it was"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(read_file(live), before) << row.fortunes[0];
    EXPECT_EQ(names_in(dir.path() / "quotes"), std::vector<std::string>{"QUOTES.DAT"});
  }
  // The latin1 collection converts when its character set is named.
  Finished named = import({"latin1"}, {"FORTUNE_CHARSET=LATIN1"});
  EXPECT_EQ(named.exit_code, 0) << named.err;
  EXPECT_EQ(read_file(live), "Caf\x82\n*\n");
}

TEST_F(ImportFortunesTest, UsageAndAMissingFolder) {
  Finished bare = run_script("import-fortunes", {});
  EXPECT_EQ(bare.exit_code, 2);
  EXPECT_NE(bare.err.find("usage: import-fortunes"), std::string::npos) << bare.err;
  Finished nowhere =
      run_script("import-fortunes", {"-d", (dir.path() / "nowhere").string(), "one"});
  EXPECT_NE(nowhere.exit_code, 0);
  EXPECT_NE(nowhere.err.find("cannot make a temporary file"), std::string::npos) << nowhere.err;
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
