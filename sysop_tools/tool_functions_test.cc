// SPDX-License-Identifier: MIT
// The sysop's tools' cases through the tools' own functions, with no program
// started: --check's report and --from-fortune's quotes and notes, byte for
// byte, from a file opened as the tools open it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/file_access.h"
#include "runtime/system.h"
#include "sysop_tools/check.h"
#include "sysop_tools/fortune.h"
#include "tests/test_support.h"
#include "tests/tool_cases.h"

namespace {

using sysop_support::CheckCase;
using sysop_support::FortuneCase;
using testing_support::TempDir;

// A file of the test's folder to write to, read back whole.
class Output {
 public:
  Output(const TempDir &dir, const char *name)
      : file_(std::fopen((dir.path() / name).string().c_str(), "w+b")) {}
  ~Output() {
    if (file_) std::fclose(file_);
  }
  Output(const Output &) = delete;
  Output &operator=(const Output &) = delete;
  std::FILE *file() const { return file_; }
  std::string text() const {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, got);
    return text;
  }

 private:
  std::FILE *file_;
};

// The file written into the folder, opened for a tool.
int opened(const TempDir &dir, const char *name, const std::string &content) {
  std::string reason;
  int fd = door::open_regular_file(dir.write(name, content), reason);
  EXPECT_GE(fd, 0) << reason;
  return fd;
}

class CheckFunctionTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckFunctionTest, ReportsEachSurpriseWithItsLine) {
  const CheckCase &c = GetParam();
  TempDir dir;
  Output out(dir, "report");
  ASSERT_NE(out.file(), nullptr);
  int fd = opened(dir, "q.txt", c.file);
  ASSERT_GE(fd, 0);
  std::string error;
  door::CheckStatus status =
      door::check_quote_file(fd, "q.txt", runtime::charset_of_file(fd), out.file(), error);
  runtime::system::close_file(fd);
  EXPECT_EQ(out.text(), c.report);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(error, "");
}

class FortuneFunctionTest : public ::testing::TestWithParam<FortuneCase> {};

TEST_P(FortuneFunctionTest, WritesTheClosestFaithfulQuoteFile) {
  const FortuneCase &c = GetParam();
  TempDir dir;
  Output quotes(dir, "quotes"), notes(dir, "notes");
  ASSERT_TRUE(quotes.file() && notes.file());
  int fd = opened(dir, "f", c.fortunes);
  ASSERT_GE(fd, 0);
  door::FortuneReport report;
  int error = 0;
  EXPECT_TRUE(door::convert_fortunes(fd, "f", quotes.file(), notes.file(), report, error));
  runtime::system::close_file(fd);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(quotes.text(), c.quotes);
  EXPECT_EQ(notes.text(), c.notes);
}

template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case> &row) {
  return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckFunctionTest, ::testing::ValuesIn(sysop_support::CheckCases),
                         case_name<CheckCase>);
INSTANTIATE_TEST_SUITE_P(Cases, FortuneFunctionTest,
                         ::testing::ValuesIn(sysop_support::FortuneCases), case_name<FortuneCase>);

}  // namespace
