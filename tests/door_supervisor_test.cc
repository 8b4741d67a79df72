// SPDX-License-Identifier: MIT
// A door run's supervisor against modules that misbehave: the run ends by
// the deadline plus a second whatever the module does to its signals, timers
// and descriptors, the log holds one whole line for the run and nothing
// else, a SIGTERM ends it within a second, and the terminal comes back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/drop_files.h"
#include "tests/program_posix.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Finished;
using testing_support::Launch;
using testing_support::scaled;
using testing_support::TempDir;
using testing_support::TerminalSession;

// --timeout 2, and the supervisor's second of grace after it.
constexpr auto DeadlineAndGrace = 3s;
// Another node's line, which no run may touch.
constexpr char OtherNode[] = "2026-12-20T15:42:58+01:00\t1\tbob\tORVA\t4\tQUOTES.DAT\n";

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// TIME NODE USER LABEL QUOTE FILE, whole.
const std::regex LogLine(
    R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\t([^\t\n]+)\t([^\t\n]+)\t([^\t\n]+)\t([^\t\n]+)\t([^\t\n]+)\n)");

// The log after one run with this label: the other node's line, then
// exactly one whole line for the run, of the caller ada on this node.
void expect_one_line(const std::string &log, const std::string &label, const std::string &node,
                     const std::string &quote, const std::string &file) {
  std::string text = read_file(log);
  ASSERT_TRUE(text.starts_with(OtherNode)) << label << ": " << text;
  std::string run = text.substr(std::size(OtherNode) - 1);
  std::smatch fields;
  ASSERT_TRUE(std::regex_match(run, fields, LogLine)) << label << ": " << run;
  EXPECT_EQ(fields[1], node) << label;
  EXPECT_EQ(fields[2], "ada") << label;
  EXPECT_EQ(fields[3], label);
  EXPECT_EQ(fields[4], quote) << label;
  EXPECT_EQ(fields[5], file) << label;
}

class SupervisorTest : public ::testing::Test {
 protected:
  SupervisorTest() {
    drop_ = dir_.write("DOOR.SYS", testing_support::door_sys({}));
    log_ = dir_.write("runs.log", OtherNode);
  }

  // A DOOR.SYS caller on the standard streams (node 2).
  std::vector<std::string> door_run(const std::string &label, const std::string &timeout = "2") {
    return {QUOTE_DOOR_PATH,
            "--color=never",
            "--plugin",
            RUNAWAY_PLUGIN_PATH,
            "-D",
            drop_,
            "--timeout",
            timeout,
            "--log",
            log_,
            label};
  }

  TempDir dir_;
  std::string drop_;
  std::string log_;
};

// The child's pid, once the module has said it misbehaves, from the program's standard error.
pid_t misbehaving_pid(const std::string &err_file) {
  auto until = std::chrono::steady_clock::now() + scaled(10s);
  std::smatch said;
  std::string err;
  while (std::chrono::steady_clock::now() < until) {
    err = read_file(err_file);
    static const std::regex Said("misbehaving (\\d+)\n");
    if (std::regex_search(err, said, Said)) return std::stoi(said[1]);
    std::this_thread::sleep_for(10ms);
  }
  ADD_FAILURE() << "the module did not start: " << err;
  return -1;
}

bool gone_within(pid_t pid, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  std::string proc = "/proc/" + std::to_string(pid);
  while (std::filesystem::exists(proc) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(10ms);
  return !std::filesystem::exists(proc);
}

// Each for a caller on a socket who takes nothing, from a DOOR32.SYS beside
// the home's QUOTES.DAT.
TEST_F(SupervisorTest, AModuleThatMisbehavesEndsByTheDeadlineAndLeavesOneLine) {
  struct Case {
    const char *label;
    int status;
    const char *said;  // on standard error
  } cases[] = {
      {"BLOCK", 0, ""},
      {"IGNORE", 0, ""},
      {"TIMERS", 0, ""},
      {"SLEEP", 0, ""},
      {"TRUNCATE", 0, ""},
      {"WRITE", 0, ""},
      {"FLOOD", 0, ""},
      {"SIBLING", 0, ""},
      {"STATUS", 1, "the module's entry returned 300, not 0 to 255"},
  };
  dir_.write("QUOTES.DAT", "A quote -- Someone\n");
  std::string drop = dir_.write("DOOR32.SYS", testing_support::door32_sys({}));
  for (const Case &c : cases) {
    log_ = dir_.write("runs.log", OtherNode);
    int caller[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, caller), 0);
    Finished end = testing_support::run_program(
        {.args = {QUOTE_DOOR_PATH, "--color=never", "--plugin", RUNAWAY_PLUGIN_PATH, "--home",
                  dir_.path().string(), "-D", drop, "--timeout", "2", "--log", log_, c.label},
         .cwd = dir_.path().string(),
         .descriptor = caller[1],
         .descriptor_at = 5,
         .limit = scaled(DeadlineAndGrace * 2)});
    close(caller[1]);
    std::string seen;
    char buffer[4096];
    for (ssize_t got; (got = recv(caller[0], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
      seen.append(buffer, static_cast<size_t>(got));
    close(caller[0]);
    EXPECT_FALSE(end.timed_out) << c.label << " outlived the deadline";
    EXPECT_EQ(end.signal, 0) << c.label;
    EXPECT_EQ(end.exit_code, c.status) << c.label << ": " << end.err;
    EXPECT_NE(end.err.find(c.said), std::string::npos) << c.label << ": " << end.err;
    // Under qemu-user, which refuses the filter, Landlock is off too, and the module's own
    // open of the drop file succeeds.
    if (!testing_support::under_emulator()) {
      EXPECT_EQ(seen.find("Lovelace"), std::string::npos) << c.label << " read the drop file";
    }
    expect_one_line(log_, c.label, "3", "-", "-");
  }
}

// What the BBS forgot to close stays out of the module's reach.
TEST_F(SupervisorTest, AFileTheBbsLeftOpenIsClosedBeforeTheModuleRuns) {
  std::string forgotten = dir_.write("forgotten.txt", "");
  int inherited = open(forgotten.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(inherited, 0);
  Finished end = testing_support::run_program({.args = door_run("WRITE"),
                                               .descriptor = inherited,
                                               .descriptor_at = 9,
                                               .limit = scaled(DeadlineAndGrace * 2)});
  close(inherited);
  EXPECT_FALSE(end.timed_out);
  EXPECT_EQ(end.exit_code, 0) << end.err;
  EXPECT_EQ(read_file(forgotten), "") << "the module wrote to descriptor 9";
  expect_one_line(log_, "WRITE", "2", "-", "-");
}

TEST_F(SupervisorTest, SigtermEndsTheRunAndItsChildWithinASecond) {
  std::string out = (dir_.path() / "out").string(), err = (dir_.path() / "err").string();
  pid_t run = testing_support::start_program({.args = door_run("BLOCK", "60")}, out, err);
  ASSERT_GT(run, 0) << "cannot start quote-door";
  pid_t child = misbehaving_pid(err);
  EXPECT_NE(child, run) << "the module runs in the first process";
  kill(run, SIGTERM);
  Finished end = testing_support::wait_program(run, std::chrono::steady_clock::now() + 2s);
  EXPECT_FALSE(end.timed_out) << "SIGTERM did not end the run within a second";
  EXPECT_EQ(end.signal, SIGTERM);
  EXPECT_TRUE(gone_within(child, scaled(2s))) << "the module's process outlived the run";
  expect_one_line(log_, "BLOCK", "2", "-", "-");
}

// The whole line is in the log once the prompt shows, before any key; the
// file is the one drawn, as the sysop named it, with the quote shown.
TEST_F(SupervisorTest, TheLineIsWrittenBeforeTheKeyWaitBegins) {
  std::string a = dir_.write("a.txt", "alpha -- A\n"), b = dir_.write("b.txt", "beta -- B\n");
  Launch launch = {.args = {QUOTE_DOOR_PATH, "--color=never", "--plugin", QUOTE_PLUGIN_PATH, "-D",
                            drop_, "--log", log_, "--file", a, "--file", b, "LINE"}};
  TerminalSession session(launch);
  ASSERT_TRUE(session.wait_for("PRESS ANY KEY ]", scaled(10s))) << session.screen();
  std::string shown_file = session.screen().find("alpha") != std::string::npos ? a : b;
  expect_one_line(log_, "LINE", "2", "0", shown_file);
  session.type("k");
  Finished end = session.finish(scaled(10s));
  EXPECT_FALSE(end.timed_out);
  EXPECT_EQ(end.exit_code, 0);
  expect_one_line(log_, "LINE", "2", "0", shown_file);
}

// A door caller's terminal is in single keys for the whole run, and gets its
// settings back from the supervisor when the child never ends by itself.
TEST_F(SupervisorTest, ATerminalGetsItsSettingsBackAfterTheChildIsKilled) {
  TerminalSession session({.args = door_run("BLOCK")});
  bool single_keys = false;
  for (int tries = 0; tries < 250 && !single_keys; ++tries) {
    session.read_for(20ms);
    single_keys = !(session.settings().c_lflag & (ICANON | ECHO));
  }
  EXPECT_TRUE(single_keys) << "not in single keys";
  Finished end = session.finish(scaled(DeadlineAndGrace * 2));
  EXPECT_FALSE(end.timed_out) << "BLOCK outlived the deadline";
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_TRUE(testing_support::same_settings(session.settings(), session.settings_at_start()));
}

}  // namespace
