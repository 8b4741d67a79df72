// SPDX-License-Identifier: MIT
// A run is confined before the module's code runs: a module that tries to
// read what is not its quotes, write, open a socket or start a program
// fails at each, and still shows its quote with the calls it is allowed. A
// run reads only the quote file it opened before: not the drop files beside
// it, and not a new file put in its place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/program.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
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

// Nodes of a BBS: the quote file beside node 1's drop file, node 2's drop
// file in the next folder.
struct Nodes {
  Nodes() {
    std::filesystem::create_directories(node1);
    std::filesystem::create_directories(dir.path() / "bbs" / "node2");
    dir.write("bbs/node1/QUOTES.DAT", "Kept inside. -- A sandbox\n");
    dir.write("bbs/node1/DOOR.SYS", "COM0:\nnode 1's caller\n");
    dir.write("bbs/node2/DOOR.SYS", "COM0:\nnode 2's caller\n");
  }
  std::vector<std::string> door(const std::vector<std::string> &options) const {
    std::vector<std::string> args = {Door,     "--color=never", "--plugin", SIBLING_PLUGIN_PATH,
                                     "--home", node1.string()};
    args.insert(args.end(), options.begin(), options.end());
    return args;
  }
  TempDir dir;
  std::filesystem::path node1 = dir.path() / "bbs" / "node1";
  std::string node2_drop = (dir.path() / "bbs" / "node2" / "DOOR.SYS").string();
};

// The host serves the one quote file of the run, however the module names a
// file beside it; what the module opens itself the sandbox refuses, though
// the quote file's folder holds it.
TEST_F(SandboxTest, AModuleReadsNoFileBesideItsQuoteFile) {
  Nodes nodes;
  std::string own_drop = (nodes.node1 / "DOOR.SYS").string();
  std::string quotes = (nodes.node1 / "QUOTES.DAT").string();
  struct Row {
    std::vector<std::string> options;
    std::string label;  // the file the module opens itself
    std::string path;   // the PATH operand, when given
    std::string opened;
  } rows[] = {
      {{}, own_drop, "", "Permission denied"},
      {{}, own_drop, "C:\\QUOTES.DAT", "Permission denied"},
      {{}, own_drop, "c:/quotes.dat", "Permission denied"},
      {{"--file", quotes}, nodes.node2_drop, "", "Permission denied"},
      {{"--file", quotes}, own_drop, "", "Permission denied"},
      // Unconfined, the module's own open is its own; the host still serves one file.
      {{"--no-sandbox"}, own_drop, "", "done"},
  };
  for (const Row &row : rows) {
    std::vector<std::string> options = row.options;
    options.push_back(row.label);
    if (!row.path.empty()) options.push_back(row.path);
    Finished run = testing_support::run_program({.args = nodes.door(options), .input = "k"});
    EXPECT_EQ(run.exit_code, 0) << row.label << run.err;
    EXPECT_EQ(run.out,
              "first Kept inside. -- A sandbox\n"
              "C:\\DOOR.SYS: refused\n"
              "C:\\..\\node2\\DOOR.SYS: refused\n"
              "open " +
                  row.label + ": " + row.opened +
                  "\n"
                  "[ PRESS ANY KEY ]\n"
                  "again Kept inside. -- A sandbox\n"
                  "rewound Kept inside. -- A sandbox\n")
        << row.options.size() << " " << row.path;
    // A lone label that names a file is taken as the label, and said to be.
    bool lone_label = row.path.empty() && row.options != std::vector<std::string>{"--file", quotes};
    std::string hint = "quote-door: " + row.label +
                       " is taken as the LABEL, not as the quote file: to read it, give --file " +
                       row.label + "\n";
    EXPECT_EQ(run.err,
              (lone_label ? hint : "") +
                  "quote-door: C:\\DOOR.SYS: refused: not the quote file of this run\n"
                  "quote-door: C:\\..\\node2\\DOOR.SYS: refused: not the quote file of this run\n")
        << row.options.size() << " " << row.path;
  }
}

// A sysop puts a new QUOTES.DAT in place with mv while a caller's run waits
// for the key: the run reads the file it opened, whole, to its end, through a
// new open and a rewind, and the next run reads the new one.
TEST(QuoteFileInPlace, ARunReadsTheFileItOpenedThoughANewOneIsMovedIn) {
  Nodes nodes;
  std::vector<std::string> args = nodes.door({(nodes.node1 / "DOOR.SYS").string()});
  testing_support::SocketSession caller({.args = args}, 0);
  ASSERT_TRUE(caller.wait_for("KEY ]", testing_support::scaled(10s))) << caller.screen();
  std::filesystem::rename(nodes.dir.write("bbs/node1/QUOTES.DAT.new", "Moved in. -- A sysop\n"),
                          nodes.node1 / "QUOTES.DAT");
  caller.type("k");
  Finished end = caller.finish(testing_support::scaled(10s));
  EXPECT_EQ(end.exit_code, 0) << end.err;
  EXPECT_NE(end.out.find("KEY ]\nagain Kept inside. -- A sandbox\nrewound Kept inside. -- A "
                         "sandbox\n"),
            std::string::npos)
      << end.out;
  Finished next = testing_support::run_program({.args = args, .input = "k"});
  EXPECT_NE(next.out.find("first Moved in. -- A sysop\n"), std::string::npos) << next.out;
}

}  // namespace
