// SPDX-License-Identifier: MIT
// quote-door's files where Windows differs: the call log's lock and append
// handle, files that are no regular files, wide-character and long names,
// bytes written as they are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "bbs_files/call_log.h"
#include "bbs_files/drop_file.h"
#include "common/file_access.h"
#include "common/long_path.h"
#include "common/platform.h"
#include "runtime/system.h"
#include "runtime/wide_path.h"
#include "tests/file_lock_windows.h"
#include "tests/files_platform.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing_support::TempDir;

std::string contents(const std::string &path) {
  std::ifstream in(runtime::wide_path(path).c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A pipe of this process's own, which a path names while it lives.
class OwnPipe {
 public:
  OwnPipe()
      : name_("\\\\.\\pipe\\quote-test-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(++made_)),
        pipe_(CreateNamedPipeW(runtime::wide_of(name_).c_str(), PIPE_ACCESS_DUPLEX,
                               PIPE_TYPE_BYTE | PIPE_NOWAIT, 4, 4096, 4096, 0, nullptr)) {}
  ~OwnPipe() {
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  }
  OwnPipe(const OwnPipe &) = delete;
  OwnPipe &operator=(const OwnPipe &) = delete;
  bool made() const { return pipe_ != INVALID_HANDLE_VALUE; }
  const std::string &name() const { return name_; }

 private:
  static inline int made_ = 0;
  std::string name_;
  HANDLE pipe_;
};

std::string append(const std::string &log, const std::string &line) {
  int failure = 0;
  int fd = door::open_log(log.c_str(), failure);
  if (fd >= 0) {
    failure = door::append_log_line(fd, line.data(), line.size());
    runtime::system::close_file(fd);
  }
  return failure == 0 ? "" : door::log_failure(log, failure);
}

// A log that cannot be opened says why: its folder is missing, or the user
// may not write it or its folder (a read-only file is denied as an access
// list denies).
TEST(WindowsLog, AMissingFolderAndAFileTheUserMayNotWriteAreToldApart) {
  TempDir dir;
  std::string folder = (dir.path() / "logs").string();
  std::string missing = (dir.path() / "logs" / "quote-door.log").string();
  int failure = 0;
  EXPECT_LT(door::open_log(missing.c_str(), failure), 0);
  EXPECT_EQ(door::log_open_failure(missing, failure),
            "cannot append to the log " + missing + ": the folder " + folder +
                " does not exist; the line is not written");

  wchar_t name[257];
  DWORD size = 257;
  ASSERT_TRUE(GetUserNameW(name, &size));
  std::string user = runtime::utf8_of(std::wstring_view(name, size - 1));
  std::string kept = dir.write("kept.log", "a line\n");
  std::wstring wide = runtime::wide_path(kept);
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
  failure = 0;
  int fd = door::open_log(kept.c_str(), failure);
  // wine run by root lets root write a read-only file: the denial is then
  // the one Windows would give.
  if (fd >= 0) {
    runtime::system::close_file(fd);
    failure = EACCES;
  }
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(door::log_open_failure(kept, failure),
            "cannot append to the log " + kept + ": the user " + user +
                " may not write it; the line is not written");
  EXPECT_EQ(contents(kept), "a line\n");
  std::string unmade = (dir.path() / "new.log").string();
  EXPECT_EQ(door::log_open_failure(unmade, EACCES),
            "cannot append to the log " + unmade + ": the user " + user +
                " may not write the folder " + dir.path().string() + "; the line is not written");
}

// Another handle's lock of the whole file is mandatory on Windows: the line
// is given up after the bounded wait, and the file keeps what it held.
TEST(WindowsLog, ALockHeldByAnotherHandleIsNotWaitedForLong) {
  TempDir dir;
  std::string log = dir.write("runs.log", "earlier\n");
  testing_support::HeldLock holder(log);
  ASSERT_TRUE(holder.held());
  auto start = std::chrono::steady_clock::now();
  std::string failure = append(log, "held\n");
  auto waited = std::chrono::steady_clock::now() - start;
  holder.release();
  EXPECT_EQ(failure, "cannot append to the log " + log +
                         ": another process holds its lock; the line is not written");
  EXPECT_GE(waited, 1s) << "the lock was not waited for";
  EXPECT_LT(waited, testing_support::scaled(20s));
  EXPECT_EQ(contents(log), "earlier\n");
  EXPECT_EQ(append(log, "free\n"), "");
  EXPECT_EQ(contents(log), "earlier\nfree\n");
}

// Two handles open at once, as two nodes hold them, each write at the end:
// whole lines in the order written, LF as it is.
TEST(WindowsLog, TwoOpenHandlesAppendWholeLinesAsTheyAre) {
  TempDir dir;
  std::string log = (dir.path() / "runs.log").string();
  int failure = 0;
  int first = door::open_log(log.c_str(), failure);
  int second = door::open_log(log.c_str(), failure);
  ASSERT_GE(first, 0) << failure;
  ASSERT_GE(second, 0) << failure;
  std::string expected;
  for (int i = 0; i < 50; ++i) {
    std::string one = "first " + std::to_string(i) + "\n",
                two = "second\t" + std::to_string(i) + "\n";
    EXPECT_EQ(door::append_log_line(first, one.data(), one.size()), 0);
    EXPECT_EQ(door::append_log_line(second, two.data(), two.size()), 0);
    expected += one + two;
  }
  runtime::system::close_file(first);
  runtime::system::close_file(second);
  EXPECT_EQ(contents(log), expected);
}

TEST(WindowsLog, WhatIsNoRegularFileIsRefused) {
  TempDir dir;
  OwnPipe pipe;
  ASSERT_TRUE(pipe.made());
  std::string folder = (dir.path() / "logs").string();
  ASSERT_TRUE(CreateDirectoryW(runtime::wide_of(folder).c_str(), nullptr));
  struct Case {
    std::string log;
    const char *reason;
  } cases[] = {
      {"NUL", "refused as not a regular file"},
      {pipe.name(), "refused as not a regular file"},
      {folder, "a folder"},
      {(dir.path() / "none" / "runs.log").string(), "not found"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(append(c.log, "line\n"),
              "cannot append to the log " + c.log + ": " + c.reason + "; the line is not written")
        << c.log;
}

// An empty path stands for a pipe of the test's own, one for each opening:
// a pipe that served one opening is busy for the next.
TEST(WindowsFiles, DropFilesAndQuoteFilesThatAreNoRegularFilesAreRefused) {
  TempDir dir;
  struct Case {
    std::string path;
    const char *quote_reason;
  } cases[] = {
      {"NUL", "refused as not a regular file"},
      {"", "refused as not a regular file"},
      {dir.path().string(), "a folder"},
  };
  for (const Case &c : cases) {
    OwnPipe pipes[3];
    auto path = [&](int opening) { return c.path.empty() ? pipes[opening].name() : c.path; };
    ASSERT_TRUE(pipes[0].made() && pipes[1].made() && pipes[2].made());
    door::DropFile drop;
    std::string error;
    EXPECT_FALSE(door::read_drop_file(path(0), std::nullopt, drop, error)) << path(0);
    EXPECT_EQ(error, "the drop file " + path(0) + " is not a regular file");
    std::string reason;
    EXPECT_LT(door::open_regular_file(path(1), reason), 0) << path(1);
    EXPECT_EQ(reason, c.quote_reason) << path(1);
    EXPECT_FALSE(door::is_regular_file(path(2))) << path(2);
  }
}

// Names past ASCII, and paths past MAX_PATH, through the "\\?\" form.
TEST(WindowsFiles, WideAndLongNamesOpen) {
  TempDir dir;
  std::string deep = dir.path().string();
  while (deep.size() < 300) {
    deep += "\\a-folder-of-forty-characters-or-so-long";
    ASSERT_TRUE(CreateDirectoryW(runtime::wide_path(deep).c_str(), nullptr)) << deep;
  }
  struct Case {
    std::string folder, name;
  } cases[] = {
      {dir.path().string(), "Zitat f\xc3\xbcr \xe2\x98\x83.txt"},
      {deep, "QUOTES.DAT"},
      {deep, "\xce\xbb-quotes.txt"},
  };
  for (const Case &c : cases) {
    std::string path = door::in_folder(c.folder, c.name);
    {
      std::ofstream out(runtime::wide_path(path).c_str(), std::ios::binary);
      out << "A line\r\nand LF\n";
    }
    std::string reason;
    int fd = door::open_regular_file(path, reason);
    ASSERT_GE(fd, 0) << path << ": " << reason;
    char start[4] = {};
    EXPECT_EQ(door::read_at(fd, start, sizeof start, 2), 4);
    EXPECT_EQ(std::string(start, 4), "line");
    char all[64];
    EXPECT_EQ(runtime::system::read_file(fd, all, sizeof all), 15) << "read_at moved the position";
    EXPECT_EQ(std::string(all, 15), "A line\r\nand LF\n");
    runtime::system::close_file(fd);
    EXPECT_TRUE(door::is_regular_file(path)) << path;
    EXPECT_EQ(door::why_unreadable(path), "") << path;
    int error = 0;
    EXPECT_EQ(door::open_folder(c.folder, error), c.folder) << error;
  }
  int error = 0;
  EXPECT_EQ(door::open_folder(door::in_folder(deep, "QUOTES.DAT"), error), "");
  EXPECT_EQ(error, ENOTDIR);
}

TEST(WindowsFiles, TwoNamesOfOneFileAreOneFile) {
  TempDir dir;
  std::string path = dir.write("q.txt", "A -- B\n"), other = dir.write("r.txt", "A -- B\n");
  std::string reason;
  int fd = door::open_regular_file(path, reason), again = door::open_regular_file(path, reason),
      apart = door::open_regular_file(other, reason);
  ASSERT_TRUE(fd >= 0 && again >= 0 && apart >= 0) << reason;
  EXPECT_EQ(door::identity_of(fd), door::identity_of(again));
  EXPECT_NE(door::identity_of(fd), door::identity_of(apart));
  for (int each : {fd, again, apart}) runtime::system::close_file(each);
}

// A stream that the C runtime opened in text mode writes LF as it is, once
// made to; --list, --check and --from-fortune write standard output so.
TEST(WindowsFiles, BytesWrittenAsTheyAre) {
  TempDir dir;
  std::string path = (dir.path() / "out.txt").string();
  std::FILE *text = _wfopen(runtime::wide_path(path).c_str(), L"w");
  ASSERT_NE(text, nullptr);
  door::write_bytes_as_they_are(text);
  std::fputs("one\ntwo\r\n\x1a three\n", text);
  std::fclose(text);
  EXPECT_EQ(contents(path), "one\ntwo\r\n\x1a three\n");
}

TEST(WindowsFiles, TheLocalTimeCarriesItsOffset) {
  struct Case {
    const char *zone;
    const char *stamp;
  } cases[] = {
      {"UTC0", "2026-12-20T15:42:58+00:00"},    {"CET-1", "2026-12-20T16:42:58+01:00"},
      {"EST5", "2026-12-20T10:42:58-05:00"},    {"IST-5:30", "2026-12-20T21:12:58+05:30"},
      {"NST3:30", "2026-12-20T12:12:58-03:30"},
  };
  for (const Case &c : cases) {
    testing_support::LocalTimeZone zone(c.zone);
    EXPECT_EQ(door::local_time_stamp(1797781378), c.stamp) << c.zone;
  }
}

}  // namespace
