// SPDX-License-Identifier: MIT
// The run's line in the log: written once, by the run or by the handler that
// ends it, never by both.
#include "bbs_files/run_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "tests/test_support.h"

namespace {

using door::RunLog;
using testing_support::TempDir;

// The log's lines, each without its time.
std::string fields_of(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::string fields, line;
  while (std::getline(in, line)) fields += line.substr(line.find('\t') + 1) + "\n";
  return fields;
}

TEST(RunLog, TheLineIsWrittenOnceByTheRunOrByTheHandler) {
  struct Case {
    const char *what;
    std::function<void(RunLog &)> run;
    const char *fields;
  } cases[] = {
      {"the run writes it with its quote",
       [](RunLog &log) {
         std::string error;
         EXPECT_TRUE(log.write(41, error)) << error;
         EXPECT_TRUE(log.write(42, error)) << error;
         RunLog::write_pending();
       },
       "3\tada\tORVA\t41\tQ.DAT\n"},
      {"the handler writes the line kept ready, and the run writes nothing after",
       [](RunLog &log) {
         RunLog::write_pending();
         log.opened("LATER.DAT");
         std::string error;
         EXPECT_TRUE(log.write(41, error)) << error;
       },
       "3\tada\tORVA\t-\tQ.DAT\n"},
      {"the handler's turn twice writes one line",
       [](RunLog &) {
         RunLog::write_pending();
         RunLog::write_pending();
       },
       "3\tada\tORVA\t-\tQ.DAT\n"},
  };
  for (const Case &c : cases) {
    TempDir dir;
    std::string path = (dir.path() / "runs.log").string();
    {
      RunLog log;
      log.start(path, "3", "ada");
      log.labelled("ORVA");
      log.opened("Q.DAT");
      c.run(log);
    }
    EXPECT_EQ(fields_of(path), c.fields) << c.what;
  }
}

// A new run after a handler's turn logs as any run does.
TEST(RunLog, ARunAfterAHandlersTurnLogsItsLine) {
  TempDir dir;
  std::string path = (dir.path() / "runs.log").string();
  {
    RunLog first;
    first.start(path, "1", "bob");
    RunLog::write_pending();
  }
  RunLog second;
  second.start(path, "2", "cy");
  second.labelled("ORVA");
  std::string error;
  EXPECT_TRUE(second.write(7, error)) << error;
  EXPECT_EQ(fields_of(path), "2\tcy\tORVA\t7\t-\n");
}

}  // namespace
