// SPDX-License-Identifier: MIT
// What a run or a tool reads, as the plan works it out from the settings and
// the home, and the quote files a run opens from it.
#include "door/read_plan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/options.h"
#include "door/served_quote_file.h"
#include "tests/test_support.h"

namespace {

using door::Action;
using door::Options;
using door::PlannedFile;
using door::ReadPlan;
using door::Tool;
using testing_support::TempDir;

// A home whose quote file and folder are named in another case than the plug-in's.
struct Home {
  Home() {
    std::filesystem::create_directories(dir.path() / "home" / "Sub");
    dir.write("home/Quotes.Dat", "In the home. -- A\n");
    dir.write("home/Sub/q.txt", "In a folder. -- B\n");
  }
  ReadPlan plan(const Options &options) const {
    return door::plan_reads(options, home, "~/home", "/lib/quote-plugin.so");
  }
  TempDir dir;
  std::string home = (dir.path() / "home").string();
};

Options run_of(std::vector<std::string> operands) {
  Options options;
  options.operands = std::move(operands);
  return options;
}

Options tool_of(Tool tool, std::vector<std::string> operands) {
  Options options = run_of(std::move(operands));
  options.action = Action::Tool;
  options.tool = tool;
  options.configuration = "/etc/quote-door/quote-door.conf";
  return options;
}

// The plug-in's one file: the name it asks by, found on disk in its own case.
TEST(ReadPlan, ARunReadsOneFileFoundAsThePluginsDriveMapsIt) {
  Home home;
  struct Row {
    std::vector<std::string> operands;
    std::string asked;
    std::string on_disk;  // beneath the home
    std::string shown;
  } rows[] = {
      {{}, "C:\\QUOTES.DAT", "Quotes.Dat", "~/home/Quotes.Dat"},
      {{"ORVA"}, "C:\\QUOTES.DAT", "Quotes.Dat", "~/home/Quotes.Dat"},
      {{"ORVA", "C:\\SUB\\Q.TXT"}, "C:\\SUB\\Q.TXT", "Sub/q.txt", "~/home/Sub/q.txt"},
      // Named as given where the drive is not written as C:\.
      {{"ORVA", "c:/sub/Q.txt"}, "c:/sub/Q.txt", "Sub/q.txt", "c:/sub/Q.txt"},
      {{"ORVA", home.home + "/SUB/Q.TXT"},
       home.home + "/SUB/Q.TXT",
       "Sub/q.txt",
       home.home + "/SUB/Q.TXT"},
  };
  for (const Row &row : rows) {
    ReadPlan plan = home.plan(run_of(row.operands));
    ASSERT_EQ(plan.quote_files.size(), 1u) << row.asked;
    const PlannedFile &file = plan.quote_files[0];
    EXPECT_EQ(file.asked_as, row.asked);
    EXPECT_TRUE(std::filesystem::equivalent(file.path, home.home + "/" + row.on_disk)) << file.path;
    EXPECT_EQ(file.shown, row.shown);
    EXPECT_EQ(file.held.fd(), -1) << "opened before it was asked to be";
    EXPECT_TRUE(plan.fortunes.empty());
    EXPECT_EQ(plan.configuration, "") << "a run names no configuration";
    EXPECT_EQ(plan.module, "/lib/quote-plugin.so");
  }
}

TEST(ReadPlan, NamesThatDifferOnlyInCaseAreNotedForTheFileTheyChose) {
  Home home;
  home.dir.write("home/Sub/Q.txt", "The first in byte order. -- C\n");
  ReadPlan plan = home.plan(run_of({"ORVA", "C:\\SUB\\Q.TXT"}));
  ASSERT_EQ(plan.quote_files.size(), 1u);
  EXPECT_EQ(plan.quote_files[0].path, home.home + "/Sub/Q.txt");
  EXPECT_EQ(plan.quote_files[0].notes,
            std::vector<std::string>{"~/home/Sub/Q.txt: 2 names differ from Q.TXT only in case; "
                                     "read Q.txt, the first in byte order"});
}

// A PATH the plug-in refuses unopened is not opened for it either.
TEST(ReadPlan, APathTooLongForThePluginPlansNoFile) {
  Home home;
  EXPECT_TRUE(home.plan(run_of({"ORVA", std::string(80, 'a')})).quote_files.empty());
  EXPECT_EQ(home.plan(run_of({"ORVA", std::string(79, 'a')})).quote_files.size(), 1u);
}

// --file: every file, in the order given, each asked for by the alias, and
// each opened on a descriptor of its own, or with the reason it is not.
TEST(ReadPlan, SeveralFilesInTheirOrderEachOpened) {
  Home home;
  std::string a = home.dir.write("a.txt", "A -- a\n"), b = home.dir.write("b.txt", "B -- b\n");
  std::string missing = (home.dir.path() / "missing.txt").string();
  Options options = run_of({"ORVA", "C:\\SUB\\Q.TXT"});  // PATH gives way to --file
  options.files = {{b, 30}, {missing, std::nullopt}, {a, std::nullopt}};
  ReadPlan plan = home.plan(options);
  ASSERT_EQ(plan.quote_files.size(), 3u);
  const std::string order[] = {b, missing, a};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(plan.quote_files[i].asked_as, door::FileAlias);
    EXPECT_EQ(plan.quote_files[i].path, order[i]);
    EXPECT_EQ(plan.quote_files[i].shown, order[i]);
  }
  EXPECT_EQ(plan.quote_files[0].percent, 30);
  EXPECT_EQ(plan.quote_files[2].percent, std::nullopt);
  door::open_quote_files(plan);
  int fd_b = plan.quote_files[0].held.fd(), fd_a = plan.quote_files[2].held.fd();
  EXPECT_GE(fd_b, 0);
  EXPECT_GE(fd_a, 0);
  EXPECT_NE(fd_a, fd_b);
  EXPECT_EQ(plan.quote_files[1].held.fd(), -1);
  EXPECT_EQ(plan.quote_files[1].held.reason(), "not found");
  // Held while the plan lives, closed with it.
  ReadPlan moved = std::move(plan);
  EXPECT_EQ(moved.quote_files[0].held.fd(), fd_b);
  moved = {};
  EXPECT_EQ(fcntl(fd_b, F_GETFD), -1);
  EXPECT_EQ(fcntl(fd_a, F_GETFD), -1);
}

// Each tool: what it reads, and the name --check gives the settings.
TEST(ReadPlan, EachToolReadsItsOwnFiles) {
  Home home;
  Options with_files = tool_of(Tool::Check, {});
  with_files.files = {{"x.txt", std::nullopt}, {"y.txt", 50}};
  Options fortunes = tool_of(Tool::FromFortune, {"riddles", "art"});
  fortunes.fortune = "computers";
  struct Row {
    const char *what;
    Options options;
    std::vector<std::string> files;  // the quote files' paths
    std::vector<std::string> shown;
    std::string configuration;
    std::vector<std::string> fortunes;
  } rows[] = {
      {"--check FILE FILE",
       tool_of(Tool::Check, {"q.txt", "r.txt"}),
       {"q.txt", "r.txt"},
       {"q.txt", "r.txt"},
       "",
       {}},
      {"--check",
       tool_of(Tool::Check, {}),
       {home.home + "/Quotes.Dat"},
       {"~/home/Quotes.Dat"},
       "/etc/quote-door/quote-door.conf",
       {}},
      {"--check with --file",
       with_files,
       {"x.txt", "y.txt"},
       {"x.txt", "y.txt"},
       "/etc/quote-door/quote-door.conf",
       {}},
      {"--list FILE", tool_of(Tool::List, {"q.txt"}), {"q.txt"}, {"q.txt"}, "", {}},
      {"--list",
       tool_of(Tool::List, {}),
       {home.home + "/Quotes.Dat"},
       {"~/home/Quotes.Dat"},
       "/etc/quote-door/quote-door.conf",
       {}},
      {"--from-fortune", fortunes, {}, {}, "", {"computers", "riddles", "art"}},
  };
  for (const Row &row : rows) {
    ReadPlan plan = home.plan(row.options);
    std::vector<std::string> files, shown;
    for (const PlannedFile &file : plan.quote_files) {
      files.push_back(file.path);
      shown.push_back(file.shown);
      EXPECT_EQ(file.asked_as, "") << row.what << ": a tool's file is no plug-in's";
    }
    EXPECT_EQ(files, row.files) << row.what;
    EXPECT_EQ(shown, row.shown) << row.what;
    EXPECT_EQ(plan.configuration, row.configuration) << row.what;
    EXPECT_EQ(plan.fortunes, row.fortunes) << row.what;
  }
}

// Only a regular file is held, opened without waiting for a FIFO's writer.
TEST(ReadPlan, OnlyARegularFileIsHeld) {
  TempDir dir;
  std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string dangling = (dir.path() / "dangling").string();
  std::filesystem::create_symlink(dir.path() / "nothing", dangling);
  struct Row {
    std::string path;
    std::string reason;
  } rows[] = {
      {dir.write("q.txt", "Q -- q\n"), ""},
      {fifo, "refused as not a regular file"},
      {dir.path().string(), "a folder"},
      {dangling, "a symbolic link to a file that is not there"},
  };
  for (const Row &row : rows) {
    door::HeldFile held(row.path, std::nullopt);
    EXPECT_EQ(held.fd() >= 0, row.reason.empty()) << row.path;
    EXPECT_EQ(held.reason(), row.reason) << row.path;
  }
}

TEST(ReadPlan, DosPathsCompareAsDosComparesThem) {
  struct Row {
    const char *a, *b;
    bool same;
  } rows[] = {
      {"C:\\QUOTES.DAT", "C:\\QUOTES.DAT", true},
      {"C:\\QUOTES.DAT", "c:\\quotes.dat", true},
      {"C:\\SUB\\Q.TXT", "c:/sub/q.txt", true},
      {"C:\\QUOTES.DAT", "C:\\DOOR.SYS", false},
      {"C:\\QUOTES.DAT", "C:\\QUOTES.DAT.", false},
      {"C:\\QUOTES.DAT", "D:\\QUOTES.DAT", false},
      {"F:\\FILE", "F:\\FILE", true},
  };
  for (const Row &row : rows)
    EXPECT_EQ(door::same_dos_path(row.a, row.b), row.same) << row.a << " " << row.b;
}

}  // namespace
