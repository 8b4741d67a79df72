// SPDX-License-Identifier: MIT
// quote-door with several quote files: files left out of the draw and what is
// said of them, fortune's percentages, and --check and --list of each file.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/sysop_support.h"

namespace {

using namespace std::chrono_literals;
using sysop_support::door_in;
using sysop_support::shown;
using testing_support::Finished;
using testing_support::TempDir;

class SeveralFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("a.txt", "Alpha -- A\n");
    dir.write("b.txt", "Beta one\n*\nBeta two\n");
    dir.write("empty.txt", "*\n");
  }
  // GoogleTest builds a new fixture for each test, so a file that one test adds, such as
  // warned.txt, is gone before the next.
  TempDir dir;
};

TEST_F(SeveralFilesTest, FilesLeftOutAreSaidAndTheRestDrawnFrom) {
  const std::string Said = "quote-door: ";
  struct Row {
    const char *what;
    std::vector<std::string> files;
    std::string shown;
    std::string err;
  } rows[] = {
      {"a missing file and an empty one left out",
       {"missing.txt", "empty.txt", "a.txt"},
       "Alpha -- A",
       Said + "missing.txt: not found; left out of the draw\n" + Said +
           "empty.txt: no quote in it; left out of the draw\n"},
      {"a file named twice is read once",
       {"a.txt", "./a.txt"},
       "Alpha -- A",
       Said + "./a.txt: the same file as a.txt, which is read once\n"},
      {"none left: the prompt alone, and why",
       {"missing.txt", "empty.txt"},
       "",
       Said + "missing.txt: not found; left out of the draw\n" + Said +
           "empty.txt: no quote in it; left out of the draw\n" + Said +
           "no quote shown: none of the 2 quote files holds a quote\n"},
      // The rest, 0%, leaves a.txt out of every draw, and b.txt is the second file.
      {"all of the draws to one file", {"a.txt", "100%:b.txt"}, "", ""},
  };
  for (const Row &row : rows) {
    std::vector<std::string> args = {"--color=never", "--no-wait"};
    for (const std::string &file : row.files) args.insert(args.end(), {"--file", file});
    // The draw is random, so one run could pass by luck. If a.txt still had half the draws in the
    // last row, six runs would all miss it only once in 64.
    for (int run = 0; run < 6; ++run) {
      Finished end = door_in(dir, args);
      EXPECT_EQ(end.exit_code, 0) << row.what;
      // Only the 100% row leaves both fields empty, and either quote of b.txt will do there. The
      // row with no file left also shows nothing, but its err is set, so it takes the exact
      // comparison below.
      if (row.shown.empty() && row.err.empty())
        EXPECT_TRUE(shown(end) == "Beta one" || shown(end) == "Beta two") << shown(end);
      else
        EXPECT_EQ(shown(end), row.shown) << row.what;
      EXPECT_EQ(end.err, row.err) << row.what;
    }
  }
}

TEST_F(SeveralFilesTest, BadListsAreBadOptions) {
  struct Row {
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {{"--file", "60%:a.txt", "--file", "b.txt", "--file", "50%:b.txt"},
       "the quote files' percentages add up to 110% (60% + 50%), over 100%"},
      {{"--file", "0%:a.txt"},
       "invalid value '0%:a.txt' for '--file': a percentage from 1 to 100, not 0%"},
      // Once taken for a file name, which was left out of the draw with exit 0.
      {{"--file", "a.txt", "--file", "99.5%:b.txt"},
       "invalid value '99.5%:b.txt' for '--file': a percentage from 1 to 100, not 99.5% (a whole "
       "number; a file whose name starts so is ./99.5%:b.txt)"},
      {{"--pick", "1", "--file", "a.txt", "--file", "b.txt"},
       "--pick numbers the quotes of one file, and 2 quote files are given"},
  };
  for (const Row &row : rows) {
    Finished end = door_in(dir, row.args);
    EXPECT_EQ(end.exit_code, 2);
    EXPECT_EQ(end.out, "") << "nothing is shown";
    EXPECT_EQ(end.err, "quote-door: " + row.err + " (see --help)\n");
  }
}

// A door whose standard error is the caller's line says nothing there, and
// the log keeps its one line a run.
TEST_F(SeveralFilesTest, NothingOnTheCallersLineNorInTheLog) {
  std::string drop = dir.write("door32.sys",
                               "0\r\n0\r\n38400\r\nSome BBS\r\n1\r\nAda Lovelace\r\nada\r\n255\r\n"
                               "46\r\n0\r\n3\r\n");
  std::string log = (dir.path() / "door.log").string();
  testing_support::SocketSession caller(
      {.args = {QUOTE_DOOR_PATH, "-D", drop, "--no-wait", "--log", log, "--file",
                (dir.path() / "missing.txt").string(), "--file", (dir.path() / "a.txt").string()},
       .cwd = dir.path().string()},
      0, "", true);
  // The log is read only after the run has ended, so its line is already written.
  Finished end = caller.finish(10s);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.out.find("missing"), std::string::npos) << end.out;
  // Shows that a quote was drawn, so the missing name above is not absent merely because the
  // output is empty.
  EXPECT_NE(end.out.find("Alpha -- A"), std::string::npos) << end.out;
  std::ifstream in(log);
  std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
  EXPECT_EQ(logged.find("missing"), std::string::npos) << logged;
}

// A UTF-8 file's line of 158 columns is 299 bytes and "*": read as bytes,
// its last piece would be a separator. The plug-in, the run's count in the
// log, --check and --list all read one quote.
TEST_F(SeveralFilesTest, AUtf8FileIsOneReadingForEveryPart) {
  std::string utf8, cp437;
  for (int word = 0; word < 15; ++word) {
    int letters = word < 14 ? 9 : 16;
    for (int i = 0; i < letters; ++i) utf8 += "\xC3\xA9";
    cp437 += std::string(static_cast<size_t>(letters), '\x82') + " ";
    utf8 += " ";
  }
  ASSERT_EQ(utf8.size(), 299u);
  dir.write("u.txt", utf8 + "*\nsecond\n");
  std::string log = (dir.path() / "door.log").string();
  Finished run =
      door_in(dir, {"--color=never", "--no-wait", "--pick", "1", "--log", log, "--file", "u.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(shown(run), cp437 + "* second");
  std::ifstream in(log);
  std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("\t0\tu.txt\n"), std::string::npos) << logged;

  Finished check = door_in(dir, {"--check", "u.txt"});
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_TRUE(check.out.starts_with("u.txt: 1 quote; longest quote 0 (line 1, 165 bytes)"))
      << check.out;
  EXPECT_NE(check.out.find("; read as UTF-8 ("), std::string::npos) << check.out;

  Finished list = door_in(dir, {"--list", "--color=never", "u.txt"});
  EXPECT_EQ(list.exit_code, 0) << list.err;
  size_t headings = 0;
  for (size_t at = 0; (at = list.out.find("--- quote ", at)) != std::string::npos; ++at) ++headings;
  EXPECT_EQ(headings, 1u) << list.out;
}

TEST_F(SeveralFilesTest, CheckReportsEachFileAndExitsWithTheWorst) {
  // The hex escape ends at the "h", which is no hex digit, so the file holds a byte of value 1. A
  // letter from a to f there would be taken into the escape.
  dir.write("warned.txt", "Tab\x01here\n");
  struct Row {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> summaries;  // in order
  } rows[] = {
      {{"--check", "a.txt", "b.txt"}, 0, {"a.txt: 1 quote", "b.txt: 2 quotes"}},
      {{"--file", "a.txt", "--file", "30%:b.txt", "--check"},
       0,
       {"a.txt: 1 quote", "b.txt: 2 quotes"}},
      {{"--check", "a.txt", "warned.txt", "b.txt"}, 1, {"a.txt: 1", "warned.txt: 1", "b.txt: 2"}},
      {{"--check", "missing.txt", "a.txt"}, 2, {"a.txt: 1 quote"}},
  };
  // In the third row b.txt follows the warned file and the status is still 1, so the worst result
  // counts and not the last. In the fourth, a.txt is still reported after a file that is missing.
  for (const Row &row : rows) {
    Finished end = door_in(dir, row.args);
    EXPECT_EQ(end.exit_code, row.status) << end.out << end.err;
    // The added newline lets the first line match too, as each summary is looked for only at the
    // start of a line.
    std::string lines = "\n" + end.out;
    size_t at = 0;
    for (const std::string &summary : row.summaries) {
      // Searching on from the previous hit is what checks the order. After a miss, at is npos and
      // the later summaries of the row fail as well.
      at = lines.find("\n" + summary, at);
      EXPECT_NE(at, std::string::npos) << summary << " in order in:" << lines;
    }
  }
}

TEST_F(SeveralFilesTest, ListNumbersTheQuotesOfEachFileFromZero) {
  Finished end = door_in(dir, {"--list", "--color=never", "b.txt", "a.txt"});
  EXPECT_EQ(end.exit_code, 0) << end.err;
  EXPECT_EQ(end.out,
            "=== b.txt ===\n"
            "--- quote 0 (line 1) ---\n  Beta one\n\n"
            "--- quote 1 (line 3) ---\n  Beta two\n\n"
            "=== a.txt ===\n"
            "--- quote 0 (line 1) ---\n  Alpha -- A\n\n");
}

}  // namespace
