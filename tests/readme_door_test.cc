// SPDX-License-Identifier: MIT
// The README's way to the sysop's own quotes, followed as written: the
// configuration lines and the door commands of "Run it from a BBS", and the
// example door script, with every folder they name moved into a temporary
// one, and the configuration file handed over by --config as an installed
// copy reads its own; and the door command of each way of starting doors in
// "Door set-ups", on the line that way gives. Each caller must see the
// sysop's quote.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "door/config_file.h"
#include "tests/drop_files.h"
#include "tests/loopback_listener.h"
#include "tests/program_posix.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Finished;
using testing_support::Listener;
using testing_support::SocketSession;
using testing_support::TempDir;
using testing_support::TerminalSession;

const std::string SysopsQuote = "The sysop's own quote, not a bundled one.";

struct BbsSetUp {
  std::vector<std::string> config_lines;  // "key = value"
  std::vector<std::string> commands;      // "quote-door ..."
};

// The example lines, indented by four spaces, of a section of the README.
BbsSetUp readme_set_up(const std::string &section = "## Run it from a BBS") {
  std::ifstream in(QUOTE_README);
  EXPECT_TRUE(in.good()) << QUOTE_README;
  BbsSetUp set_up;
  bool in_section = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("## ")) in_section = line == section;
    if (!in_section || !line.starts_with("    ")) continue;
    std::string example = line.substr(4);
    if (example.starts_with("quote-door "))
      set_up.commands.push_back(example);
    else if (example.find(" = ") != std::string::npos)
      set_up.config_lines.push_back(example);
  }
  return set_up;
}

// Every absolute path of a line moved under root: a word, or a value, that starts with "/".
std::string rooted(const std::string &line, const std::string &root) {
  std::string moved;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '/' && (i == 0 || line[i - 1] == ' ')) moved += root;
    moved += line[i];
  }
  return moved;
}

std::vector<std::string> words(const std::string &line) {
  std::istringstream in(line);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

class ReadmeDoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir.path().string();
    set_up = readme_set_up();
    ASSERT_FALSE(set_up.config_lines.empty()) << "no configuration lines in the README";
    ASSERT_GE(set_up.commands.size(), 2u) << "no door commands in the README";
    std::string text;
    for (const std::string &line : set_up.config_lines) text += rooted(line, root) + "\n";
    config = dir.write("quote-door.conf", text);
    std::vector<door::ConfigEntry> entries;
    std::string error;
    ASSERT_TRUE(door::read_config_file(config, entries, error)) << error;
    for (const door::ConfigEntry &entry : entries) {
      if (entry.key == "home") {
        std::filesystem::create_directories(entry.value);
        std::ofstream(entry.value + "/QUOTES.DAT") << SysopsQuote << " -- The sysop\n";
      } else if (entry.key == "log") {
        log = entry.value;
        std::filesystem::create_directories(std::filesystem::path(log).parent_path());
      }
    }
  }

  // The caller of a drop file of this name, as the BBS writes it: on the
  // socket that a DOOR32.SYS names, or on the standard streams with a DOOR.SYS.
  int write_drop_file(const std::string &path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    bool door32 = std::filesystem::path(path).filename() == "door32.sys";
    std::ofstream(path) << (door32 ? testing_support::door32_sys({})
                                   : testing_support::door_sys({}));
    return door32 ? 5 : 0;
  }

  // Runs a command line as a caller of that drop file, and gives what the caller saw.
  std::string call(std::vector<std::string> args, int at) {
    SocketSession caller({.args = args, .env = {"NO_COLOR"}}, at);
    EXPECT_TRUE(caller.wait_for("PRESS ANY KEY", 20s)) << caller.screen();
    caller.type("k");
    Finished end = caller.finish(20s);
    EXPECT_EQ(end.exit_code, 0) << end.err;
    EXPECT_EQ(end.err, "");
    return end.out;
  }

  TempDir dir;
  std::string root;
  BbsSetUp set_up;
  std::string config;
  std::string log;
};

TEST_F(ReadmeDoorTest, EveryDoorCommandShowsTheSysopsQuotes) {
  for (const std::string &command : set_up.commands) {
    std::vector<std::string> args = words(rooted(command, root));
    int at = -1;
    for (size_t i = 1; i + 1 < args.size(); ++i)
      if (args[i] == "-D" || args[i] == "--dropfile") at = write_drop_file(args[i + 1]);
    ASSERT_GE(at, 0) << "no drop file in: " << command;
    args[0] = QUOTE_DOOR_PATH;
    args.insert(args.begin() + 1, {"--config", config});
    EXPECT_NE(call(args, at).find(SysopsQuote), std::string::npos) << command;
  }
  if (!log.empty()) {
    std::ifstream in(log);
    std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'),
              static_cast<long>(set_up.commands.size()))
        << logged;
  }
}

// Each way of starting doors, on its own line: a DOOR32.SYS socket handed
// down, a pty, the caller's telnet socket on the standard streams, and a
// port of the BBS's that the door connects to (the README's port replaced
// by the test's).
TEST_F(ReadmeDoorTest, EachDoorSetUpShowsTheSysopsQuoteOnItsLine) {
  std::vector<std::string> commands = readme_set_up("## Door set-ups").commands;
  ASSERT_EQ(commands.size(), 4u) << "one door command for each way of starting doors";
  for (const std::string &command : commands) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = words(rooted(command, root));
    args[0] = QUOTE_DOOR_PATH;
    args.insert(args.begin() + 1, {"--config", config});
    auto option = std::find(args.begin(), args.end(), "-D");
    ASSERT_NE(option, args.end());
    std::string drop = *(option + 1);
    std::filesystem::create_directories(std::filesystem::path(drop).parent_path());
    bool door32 = std::filesystem::path(drop).filename() == "door32.sys";
    auto connect = std::find(args.begin(), args.end(), "--connect");
    Listener bbs;
    if (connect != args.end()) {
      *(connect + 1) = bbs.port();
      std::ofstream(drop) << testing_support::door32_sys({.handle = "-1"});
      SocketSession unused(0);  // no line but the connection
      unused.start({.args = args, .env = {"NO_COLOR"}});
      ASSERT_TRUE(bbs.accept_within(20s));
      EXPECT_TRUE(bbs.wait_for("PRESS ANY KEY", 20s)) << bbs.got();
      bbs.send("k");
      EXPECT_TRUE(bbs.read_to_clean_end(20s));
      EXPECT_EQ(unused.finish(20s).exit_code, 0);
      EXPECT_NE(bbs.got().find(SysopsQuote), std::string::npos) << bbs.got();
    } else if (door32) {
      std::ofstream(drop) << testing_support::door32_sys({});
      EXPECT_NE(call(args, 5).find(SysopsQuote), std::string::npos);
    } else if (std::find(args.begin(), args.end(), "--telnet=proxy") != args.end()) {
      std::ofstream(drop) << testing_support::door_sys({});
      EXPECT_NE(call(args, 0).find(SysopsQuote), std::string::npos);
    } else {
      std::ofstream(drop) << testing_support::door_sys({});
      TerminalSession caller({.args = args, .env = {"NO_COLOR"}});
      EXPECT_TRUE(caller.wait_for("PRESS ANY KEY", 20s)) << caller.screen();
      caller.type("k");
      Finished end = caller.finish(20s);
      EXPECT_EQ(end.exit_code, 0);
      EXPECT_NE(end.out.find(SysopsQuote), std::string::npos) << end.out;
    }
  }
}

// The example door script names no folder of its own: the quote-door it runs
// reads the same configuration, handed here to every quote-door on its PATH.
TEST_F(ReadmeDoorTest, TheExampleDoorScriptShowsTheSysopsQuotes) {
  std::filesystem::create_directory(dir.path() / "bin");
  std::string wrapper =
      dir.write("bin/quote-door", "#!/bin/sh\nexec '" + std::string(QUOTE_DOOR_PATH) +
                                      "' --config '" + config + "' \"$@\"\n");
  ASSERT_EQ(chmod(wrapper.c_str(), 0700), 0);
  std::string node = root + "/node3";
  int at = write_drop_file(node + "/door32.sys");
  SocketSession caller(
      {.args = {"/bin/sh", std::string(QUOTE_DOOR_EXAMPLES) + "/bbs-door.sh", node},
       .env = {"NO_COLOR", "PATH=" + root + "/bin:/usr/bin:/bin"}},
      at);
  ASSERT_TRUE(caller.wait_for("PRESS ANY KEY", 20s)) << caller.screen();
  caller.type("k");
  Finished end = caller.finish(20s);
  EXPECT_EQ(end.exit_code, 0) << end.err;
  EXPECT_NE(end.out.find(SysopsQuote), std::string::npos) << end.out;
}

}  // namespace

namespace {

// The README's commands of a build, as written: "cmake -S . -B build ...".
std::vector<std::string> readme_builds() {
  std::ifstream in(QUOTE_README);
  std::vector<std::string> builds;
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("    cmake -S . -B build ")) builds.push_back(line.substr(4));
  return builds;
}

// The first command builds the program alone, the second every test and runs
// them in parallel; a fresh build folder, configured as the first command
// does, has no test in it.
TEST(Readme, TheFirstBuildHasNoTestsAndTheTestsRunInParallel) {
  std::vector<std::string> builds = readme_builds();
  ASSERT_EQ(builds.size(), 2u) << "the README's build commands";
  EXPECT_EQ(builds[0].find("QUOTE_TESTS"), std::string::npos) << builds[0];
  EXPECT_NE(builds[1].find("-DQUOTE_TESTS=ON"), std::string::npos) << builds[1];
  EXPECT_NE(builds[1].find("ctest --test-dir build -j \"$(nproc)\""), std::string::npos)
      << builds[1];
  std::filesystem::path source = std::filesystem::path(QUOTE_README).parent_path();
  EXPECT_TRUE(std::filesystem::exists(source / "door" / "quote-door.1"));
  std::ifstream in(QUOTE_README);
  std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(readme.find("`door/quote-door.1`"), std::string::npos) << "the man page's path";

  if (testing_support::under_emulator())
    GTEST_SKIP() << "the build is configured for this machine, not the emulated one";
  if (!std::filesystem::exists("/usr/bin/cmake")) GTEST_SKIP() << "no /usr/bin/cmake";
  TempDir build;
  Finished configured = testing_support::run_program(
      {.args = {"/usr/bin/cmake", "-S", source.string(), "-B", build.path().string()},
       .input_from_dev_null = true,
       .limit = std::chrono::seconds(120)});
  ASSERT_EQ(configured.exit_code, 0) << configured.err;
  EXPECT_TRUE(std::filesystem::exists(build.path() / "Makefile") ||
              std::filesystem::exists(build.path() / "build.ninja"));
  EXPECT_FALSE(std::filesystem::exists(build.path() / "tests")) << "tests configured by default";
}

}  // namespace
