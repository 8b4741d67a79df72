// SPDX-License-Identifier: MIT
// Many callers at once on one quote file: each run of quote-door shows a whole quote of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/program_posix.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Finished;
using testing_support::TempDir;

constexpr int Runs = 200;

using recording::Prompt;

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DoorLoad, TwoHundredRunsAtOnceEachShowAWholeQuote) {
  TempDir dir;
  dir.write("q.txt",
            "Many hands, one file. -- A sysop\n"
            "*\n"
            "Lines of a quote\n"
            "join with one space.\n"
            "*\n"
            "A quote long enough to need a second line on the screen of a\n"
            "caller, so that a run cut short shows it broken. -- The tests\n");
  const std::vector<std::string> screens = {
      "  Many hands, one file. -- A sysop\n" + Prompt,
      "  Lines of a quote join with one space.\n" + Prompt,
      "  A quote long enough to need a second line on the screen of a caller, so that\n"
      "  a run cut short shows it broken. -- The tests\n" +
          Prompt,
  };

  // Odd runs pick quote i mod 3, so that every quote is shown under load; even runs pick at
  // random, as callers do.
  std::vector<pid_t> started;
  for (int i = 0; i < Runs; ++i) {
    std::vector<std::string> args = {QUOTE_DOOR_PATH, "--color=never", "L", "q.txt"};
    if (i % 2) args.insert(args.begin() + 1, {"--pick", std::to_string(i)});
    std::string name = (dir.path() / std::to_string(i)).string();
    started.push_back(testing_support::start_program({.args = args, .cwd = dir.path().string()},
                                                     name + ".out", name + ".err"));
  }
  // All are reaped before any is checked, so that none outlives the test.
  auto deadline = std::chrono::steady_clock::now() + 90s;
  std::vector<Finished> runs;
  for (pid_t child : started) runs.push_back(testing_support::wait_program(child, deadline));

  for (int i = 0; i < Runs; ++i) {
    std::string name = (dir.path() / std::to_string(i)).string();
    EXPECT_GT(started[i], 0) << "run " << i << " could not start";
    EXPECT_FALSE(runs[i].timed_out) << "run " << i;
    EXPECT_EQ(runs[i].exit_code, 0) << "run " << i;
    std::string out = read_file(name + ".out");
    if (i % 2) {
      EXPECT_EQ(out, screens[i % 3]) << "run " << i;
    } else {
      EXPECT_NE(std::find(screens.begin(), screens.end(), out), screens.end())
          << "run " << i << " showed:\n"
          << out;
    }
    EXPECT_EQ(read_file(name + ".err"), "") << "run " << i;
  }
}

}  // namespace
