// SPDX-License-Identifier: MIT
// What a run guards against whoever starts it or whatever module it runs: a
// closed standard stream takes no file of the run, a module that shows text
// without end holds little memory and ends at the deadline, --version says
// what --no-sandbox turns off, and the sandbox's trial is given up on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sandbox/trial_report.h"
#include "tests/program.h"
#include "tests/sysop_support.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Finished;
using testing_support::TempDir;

const std::string Door = QUOTE_DOOR_PATH;

std::vector<std::string> lines_of(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// A run whose standard streams are closed as the shell's redirections say:
// the log holds its one line and nothing else, not the quote, the prompt nor
// the message of the missing quote file.
TEST(ClosedStandardStreams, TakeNoFileOfTheRun) {
  // Files that the emulator opens for itself before the program starts take
  // the closed numbers first.
  if (testing_support::under_emulator())
    GTEST_SKIP() << "qemu-user opens files of its own on the closed numbers";
  const char *closings[] = {">&-",      "2>&-",     "<&-",         "<&- >&-",
                            "<&- 2>&-", ">&- 2>&-", "<&- >&- 2>&-"};
  TempDir dir;
  std::string log = (dir.path() / "a.log").string();
  for (const char *closed : closings) {
    std::ofstream(log, std::ios::trunc).close();
    Finished run = testing_support::run_program(
        {.args =
             {"/bin/sh", "-c",
              "exec \"$0\" --no-config --no-wait --color=never --log \"$1\" --file missing.txt " +
                  std::string(closed),
              Door, log},
         .input_from_dev_null = true,
         .cwd = dir.path().string()});
    EXPECT_EQ(run.exit_code, 0) << closed << ": " << run.err;
    std::vector<std::string> lines = lines_of(log);
    ASSERT_EQ(lines.size(), 1u) << closed << ": the log holds " << testing::PrintToString(lines);
    EXPECT_TRUE(lines[0].ends_with("\tORVA\t-\tmissing.txt")) << closed << ": " << lines[0];
  }
}

// Where the null device cannot be opened, a run with a closed stream refuses
// before it opens any file: the log stays empty.
TEST(ClosedStandardStreams, WithoutANullDeviceTheRunRefuses) {
  if (testing_support::under_emulator())
    GTEST_SKIP() << "qemu-user opens files of its own on the closed numbers";
  if (testing_support::run_program(
          {.args = {"/usr/bin/unshare", "-m", "sh", "-c", "mount -t tmpfs none /dev"},
           .input_from_dev_null = true})
          .exit_code != 0)
    GTEST_SKIP() << "no mount namespace of its own here (unshare -m) to hide /dev/null in";
  TempDir dir;
  std::string log = dir.write("a.log", "");
  Finished run = testing_support::run_program(
      {.args = {"/usr/bin/unshare", "-m", "sh", "-c",
                "mount -t tmpfs none /dev && exec \"$0\" --no-config --no-wait --log \"$1\" >&-",
                Door, log},
       .input_from_dev_null = true});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "quote-door: standard output is closed, and /dev/null cannot be opened in its place: "
            "No such file or directory\n");
  EXPECT_TRUE(lines_of(log).empty());
}

// A module that shows text without end and never waits, to a caller who
// takes nothing: its whole lines go out as the screen's bound passes, the
// run holds little memory (an address-space limit far below what the text
// would need), and it ends at the deadline, within the second of its
// backstop.
TEST(AFloodingModule, IsBoundedAndEndsAtTheDeadline) {
  constexpr int Timeout = 2;
  testing_support::Launch launch = {.args = {Door, "--no-config", "--color=never", "--timeout",
                                             std::to_string(Timeout), "--plugin",
                                             FLOOD_PLUGIN_PATH}};
  // The sanitizers reserve terabytes, and qemu-user applies no such limit.
  if (!sysop_support::UnderAddressSanitizer && !testing_support::under_emulator())
    launch.rlimits = {{RLIMIT_AS, 64 << 20}};
  auto start = std::chrono::steady_clock::now();
  testing_support::SocketSession caller(0);
  caller.start(launch);
  Finished run = caller.finish(4 * (Timeout + 1) * 1s);
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(run.timed_out) << "the run went on past the deadline";
  EXPECT_EQ(run.signal, 0) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_GE(took, std::chrono::seconds(Timeout));
  EXPECT_LE(took, testing_support::scaled(2 * (Timeout + 1) * 1s));
  const std::string line = "The same line, for ever and ever, to fill the caller's screen.\n";
  ASSERT_FALSE(run.out.empty()) << "nothing reached the caller";
  EXPECT_LE(run.out.size(), 16u << 20);
  for (size_t at = 0; at < run.out.size(); at += line.size())
    ASSERT_EQ(run.out.compare(at, line.size(), line, 0, run.out.size() - at), 0)
        << "at byte " << at;
}

// --no-sandbox turns every layer off, and --version says so by that option.
TEST(Version, SaysWhatNoSandboxTurnsOff) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{Door, "--no-sandbox", "--version"},
        std::vector<std::string>{Door, "--version", "--no-sandbox"}}) {
    Finished run = testing_support::run_program({.args = args});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("\nsandbox: no_new_privs off by --no-sandbox; Landlock off by "
                           "--no-sandbox; seccomp off by --no-sandbox\n"),
              std::string::npos)
        << run.out;
  }
}

// The trial of --version: its line when it answers; when it does not, it is
// killed and reaped after the limit, and the line says so.
TEST(SandboxTrial, AnAnswerIsTakenAndSilenceIsEnded) {
  for (bool answers : {true, false}) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
      close(report[0]);
      if (!answers) pause();
      const char line[] = "sandbox: the child's line\n";
      _exit(write(report[1], line, sizeof line - 1) == sizeof line - 1 ? 0 : 1);
    }
    close(report[1]);
    auto start = std::chrono::steady_clock::now();
    // A child that answers is given time to spare on a loaded machine.
    std::string line =
        sandbox::trial_report(child, report[0], answers ? std::chrono::seconds(30) : 1s);
    auto took = std::chrono::steady_clock::now() - start;
    if (answers) {
      EXPECT_EQ(line, "sandbox: the child's line\n");
    } else {
      EXPECT_EQ(line,
                "sandbox: unknown: its trial in a child process gave no answer within 1 s, and "
                "was ended\n");
      EXPECT_GE(took, 1s);
    }
    if (!answers) {
      EXPECT_LT(took, testing_support::scaled(10s));
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), -1) << "the child was not reaped";
    EXPECT_EQ(errno, ECHILD);
  }
}

}  // namespace
