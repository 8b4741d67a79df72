// SPDX-License-Identifier: MIT
// quote-door --check and --from-fortune on each of the tools' cases, its
// standard output byte for byte: on Windows too, where it is written in
// binary mode.
#include <gtest/gtest.h>

#include <string>

#include "tests/sysop_support.h"

namespace {

using sysop_support::CheckCase;
using sysop_support::door_in;
using sysop_support::FortuneCase;
using testing_support::Finished;
using testing_support::TempDir;

// Runs quote-door once for each row of the shared tables and compares its output and exit code.
// Each test writes the row's input into its own temporary folder before the run. The file is
// passed by its bare name, which the expected messages begin with.
class CheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTest, ReportsEachSurpriseWithItsLine) {
  const CheckCase &c = GetParam();
  TempDir dir;
  dir.write("q.txt", c.file);
  Finished run = door_in(dir, {"--check", "q.txt"});
  EXPECT_EQ(run.out, c.report) << run.out;
  EXPECT_EQ(run.exit_code, c.status);
  EXPECT_EQ(run.err, "");
}

class FortuneTest : public ::testing::TestWithParam<FortuneCase> {};

TEST_P(FortuneTest, WritesTheClosestFaithfulQuoteFile) {
  const FortuneCase &c = GetParam();
  TempDir dir;
  dir.write("f", c.fortunes);
  Finished run = door_in(dir, {"--from-fortune", "f"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, c.quotes);
  // The summary is taken to start at the last "quote-door: f: "; what stands before it must be the
  // row's notes, whose lines begin with "f:".
  size_t summary = run.err.rfind("quote-door: f: ");
  ASSERT_NE(summary, std::string::npos) << run.err;
  EXPECT_EQ(run.err.substr(0, summary), c.notes);
}

template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case> &row) {
  return row.param.name;
}

// GoogleTest evaluates ValuesIn in InitGoogleTest, so the table from another source file is
// already built.
INSTANTIATE_TEST_SUITE_P(Cases, CheckTest, ::testing::ValuesIn(sysop_support::CheckCases),
                         case_name<CheckCase>);
INSTANTIATE_TEST_SUITE_P(Cases, FortuneTest, ::testing::ValuesIn(sysop_support::FortuneCases),
                         case_name<FortuneCase>);

}  // namespace
