// SPDX-License-Identifier: MIT
// quote-door's log on Windows, where its lock is LockFileEx's and its append
// the write at the end: runs at once leave whole lines, a lock held
// elsewhere is given up after the bounded wait, and neither holds the run.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/wide_path.h"
#include "tests/file_lock_windows.h"
#include "tests/program.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Finished;
using testing_support::Launch;
using testing_support::TempDir;

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Launch run_with_log(const TempDir &dir, const std::string &log, const std::string &pick,
                    const std::vector<std::string> &more = {"L", "q.txt"}) {
  std::vector<std::string> args = {QUOTE_DOOR_PATH, "--no-wait", "--color=never", "--log", log,
                                   "--pick",        pick};
  args.insert(args.end(), more.begin(), more.end());
  return {.args = args, .input_from_dev_null = true, .cwd = dir.path().string(), .limit = 60s};
}

constexpr int Quotes = 8;

std::string numbered_quotes() {
  std::string quotes;
  for (int i = 0; i < Quotes; ++i) quotes += "quote " + std::to_string(i) + "\n*\n";
  return quotes;
}

// Runs started together, each a program of its own: the log holds one whole
// line of each, LF-ended as on every system.
TEST(WindowsRunLog, RunsAtOnceWriteOneWholeLineEach) {
  TempDir dir;
  dir.write("q.txt", numbered_quotes());
  std::string log = (dir.path() / "runs.log").string();
  std::vector<Finished> runs(Quotes);
  std::vector<std::thread> threads;
  for (int i = 0; i < Quotes; ++i)
    threads.emplace_back([&, i] {
      runs[i] = testing_support::run_program(run_with_log(dir, log, std::to_string(i)));
    });
  for (std::thread &thread : threads) thread.join();
  for (const Finished &run : runs) {
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\t-\t-\tL\t(\d+)\tq\.txt\n)");
  std::string text = read_file(log);
  std::multiset<int> picks, each;
  size_t whole = 0;
  for (auto at = std::sregex_iterator(text.begin(), text.end(), line); at != std::sregex_iterator();
       ++at) {
    picks.insert(std::stoi((*at)[1].str()));
    whole += at->length();
  }
  for (int i = 0; i < Quotes; ++i) each.insert(i);
  EXPECT_EQ(picks, each) << text;
  EXPECT_EQ(whole, text.size()) << "not only whole lines:\n" << text;
}

// Another program's lock of the whole file: the run gives the line up after
// its bounded wait, and the quote shows.
TEST(WindowsRunLog, ALockHeldElsewhereIsNotWaitedForLong) {
  TempDir dir;
  dir.write("q.txt", "Not held -- A sysop\n");
  std::string log = dir.write("runs.log", "earlier\n");
  testing_support::HeldLock holder(log);
  ASSERT_TRUE(holder.held());
  Finished run = testing_support::run_program(run_with_log(dir, log, "0"));
  holder.release();
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("Not held -- A sysop"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "quote-door: cannot append to the log " + log +
                         ": another process holds its lock; the line is not written\n");
  EXPECT_EQ(read_file(log), "earlier\n");
}

// The run neither waits on such a log nor dies of it: the quote shows, and
// one line says why the log is not written.
TEST(WindowsRunLog, ALogThatIsNoRegularFileHoldsNoRun) {
  TempDir dir;
  dir.write("q.txt", "Shown anyway -- A sysop\n");
  std::string folder = (dir.path() / "logs").string();
  ASSERT_TRUE(CreateDirectoryW(runtime::wide_path(folder).c_str(), nullptr));
  struct Case {
    std::string log;
    std::string reason;
  } cases[] = {
      {folder, "a folder"},
      {"NUL", "refused as not a regular file"},
      {(dir.path() / "none" / "runs.log").string(),
       "the folder " + (dir.path() / "none").string() + " does not exist"},
  };
  for (const Case &c : cases) {
    Finished run = testing_support::run_program(run_with_log(dir, c.log, "0"));
    EXPECT_FALSE(run.timed_out) << c.log;
    EXPECT_EQ(run.exit_code, 0) << c.log;
    EXPECT_NE(run.out.find("Shown anyway -- A sysop"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "quote-door: cannot append to the log " + c.log + ": " + c.reason +
                           "; the line is not written\n");
  }
}

// The deadline's backstop ends a run whose module stalls after its label, on
// a thread of its own while the program's runs on: the line kept ready is
// written, once.
TEST(WindowsRunLog, ARunCutAtItsBackstopStillLogsItsLine) {
  TempDir dir;
  std::string log = (dir.path() / "runs.log").string();
  // Made whole here, where the build's drive is the current one, for a run in another folder.
  std::string module = std::filesystem::absolute(STALLS_AFTER_LABEL_PLUGIN_PATH).string();
  Finished cut = testing_support::run_program(
      run_with_log(dir, log, "0", {"--plugin", module, "--timeout", "1", "SLOW"}));
  EXPECT_FALSE(cut.timed_out);
  EXPECT_EQ(cut.exit_code, 0) << cut.err;
  std::string text = read_file(log);
  const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\t-\t-\tSLOW\t-\t-\n)");
  EXPECT_TRUE(std::regex_match(text, line)) << text;
}

}  // namespace
