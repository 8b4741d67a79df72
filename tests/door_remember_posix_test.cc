// SPDX-License-Identifier: MIT
// quote-door --remember and --daily as a door runs them, confined: each
// caller's order, the quote of the day, and the records' bad states and
// concurrent nodes, each a random quote and one line at worst.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/program.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Finished;
using testing_support::TempDir;

const std::string Door = QUOTE_DOOR_PATH;
constexpr int Quotes = 20;

std::string whole(const std::filesystem::path &path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A DOOR32.SYS of a caller on the standard streams.
std::string door32(const std::string &user) {
  return "0\r\n0\r\n38400\r\nBBS\r\n1\r\n" + user + "\r\n" + user + "\r\n10\r\n30\r\n0\r\n2\r\n";
}

class Remember : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text;
    for (int i = 0; i < Quotes; ++i) text += "Quote " + std::to_string(i) + ". -- A\n*\n";
    quotes = dir.write("q.txt", text);
    memory = dir.path() / "callers";
    std::filesystem::create_directory(memory);
  }

  // One door run of user; its quote's number from the log, -1 for none.
  Finished run(const std::string &user, std::vector<std::string> more = {},
               const std::vector<std::pair<int, std::uint64_t>> &rlimits = {}) {
    static int runs = 0;
    std::string drop = dir.write("door32." + std::to_string(runs++) + ".sys", door32(user));
    std::vector<std::string> args = {
        Door, "--no-config", "--no-wait", "--color=never", "--charset=cp437",
        "-D", drop,          "--file",    quotes};
    if (!memory.empty()) args.insert(args.end(), {"--remember", memory.string()});
    args.insert(args.end(), more.begin(), more.end());
    return testing_support::run_program(
        {.args = args, .limit = testing_support::scaled(20s), .rlimits = rlimits});
  }

  // The quote a run showed, or -1.
  static int shown(const Finished &end) {
    size_t at = end.out.find("Quote ");
    return at == std::string::npos ? -1 : std::stoi(end.out.substr(at + 6));
  }

  // The one record in the folder; empty when there is not one alone.
  std::filesystem::path record_of(const std::string &) const {
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(memory)) files.push_back(entry);
    return files.size() == 1 ? files[0] : std::filesystem::path();
  }

  TempDir dir;
  std::string quotes;
  std::filesystem::path memory;
};

// Two callers: each sees all 20 quotes in 20 calls, in an order of its own,
// and the 21st is not the 20th again; the state is 40 bytes each.
TEST_F(Remember, EachCallerSeesEveryQuoteOnceInAnOrderOfItsOwn) {
  std::vector<int> orders[2];
  const char *users[2] = {"Ada Lovelace", "Bob"};
  for (int call = 0; call < Quotes; ++call)
    for (int caller = 0; caller < 2; ++caller) {
      Finished end = run(users[caller]);
      ASSERT_EQ(end.exit_code, 0) << end.err;
      EXPECT_EQ(end.err, "");
      orders[caller].push_back(shown(end));
    }
  for (const std::vector<int> &order : orders)
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), size_t{Quotes});
  EXPECT_NE(orders[0], orders[1]);
  // A run of one process (--no-sandbox) keeps the record itself, as the
  // supervisor of a confined door run does.
  std::set<int> alone;
  for (int call = 0; call < Quotes; ++call) alone.insert(shown(run("Carol", {"--no-sandbox"})));
  EXPECT_EQ(alone.size(), size_t{Quotes});
  EXPECT_NE(shown(run(users[0])), orders[0].back());
  size_t files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(memory)) {
    ++files;
    EXPECT_EQ(std::filesystem::file_size(entry), 40u);
  }
  EXPECT_EQ(files, 3u);
  // No user, no memory: a terminal's run writes nothing.
  Finished plain =
      testing_support::run_program({.args = {Door, "--no-config", "--no-wait", "--remember",
                                             memory.string(), "--file", quotes}});
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(memory), {}), 3);
}

// --pick, then --daily, then --remember: the caller's record is read and
// written only when no way before it is given. The quote of the day is
// everyone's, and the salt's.
TEST_F(Remember, PickThenDailyThenRemember) {
  EXPECT_EQ(shown(run("ada", {"--pick", "7", "--daily"})), 7);
  int day = shown(run("ada", {"--daily", "--daily-salt", "one"}));
  EXPECT_EQ(shown(run("bob", {"--daily", "--daily-salt", "one"})), day);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(memory), {}), 0);
  std::set<int> salted;
  for (const char *salt : {"a", "b", "c", "d", "e", "f", "g", "h"})
    salted.insert(shown(run("ada", {"--daily", "--daily-salt", salt})));
  EXPECT_GT(salted.size(), 1u);
  // With a filter, the day's quote and the caller's order are of the quotes
  // that pass it: here 1 and 10 to 19.
  for (int call = 0; call < 11; ++call) {
    int quote = shown(run("carol", {"--match", "Quote 1"}));
    EXPECT_TRUE(quote == 1 || (quote >= 10 && quote <= 19)) << quote;
  }
  int filtered_day = shown(run("ada", {"--daily", "--match", "Quote 1"}));
  EXPECT_TRUE(filtered_day == 1 || filtered_day >= 10) << filtered_day;
}

// --version and --check say where the memory is, and whether it can serve;
// --list --remembered USER shows the quotes the caller's next runs show.
TEST_F(Remember, TheSysopSeesWhereAndWhatIsRemembered) {
  auto tool = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {Door, "--no-config"});
    return testing_support::run_program({.args = args});
  };
  Finished version = tool({"--remember", memory.string(), "--version"});
  EXPECT_NE(version.out.find("\nremember: on, in " + memory.string() + "\n"), std::string::npos)
      << version.out;
  EXPECT_EQ(tool({"--version"}).out.find("remember:"), std::string::npos);
  EXPECT_EQ(tool({"--check", quotes}).out.find("remember:"), std::string::npos);
  std::string missing = (dir.path() / "none").string();
  Finished check = tool({"--remember", missing, "--check", quotes});
  EXPECT_NE(check.out.find("remember: on, in " + missing +
                           ", which cannot hold them: No such file or directory"),
            std::string::npos)
      << check.out;

  std::vector<std::string> list = {"--remember", memory.string(), "--list", "--remembered",
                                   "Ada",        "--file",        quotes};
  Finished before = tool(list);
  EXPECT_EQ(before.exit_code, 0);
  EXPECT_NE(before.out.find(": no record of Ada for it yet"), std::string::npos) << before.out;
  for (int call = 0; call < 3; ++call) run("Ada");
  Finished listed = tool(list);
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  std::vector<int> next;
  for (const std::string &line : lines_of(listed.out))
    if (line.starts_with("--- quote ")) next.push_back(std::stoi(line.substr(10)));
  ASSERT_EQ(next.size(), 5u) << listed.out;
  EXPECT_EQ(tool(list).out, listed.out) << "listing leaves the record as it is";
  for (int expected : next) EXPECT_EQ(shown(run("Ada")), expected);

  Finished alone = tool({"--remembered", "Ada"});
  EXPECT_EQ(alone.exit_code, 2);
  EXPECT_NE(alone.err.find("--remembered goes with --list"), std::string::npos) << alone.err;
  EXPECT_EQ(tool({"--list", "--remembered", "Ada"}).exit_code, 2);
}

// Bad states of the folder and of the record: the run shows a quote, exits
// 0 and says at most one line, which names what was wrong.
TEST_F(Remember, BadStatesGiveAQuoteAndOneLine) {
  const std::string Record = "a1";  // any one caller
  struct Case {
    const char *what;
    std::function<void()> set_up;
    const char *said;  // empty: nothing said
    std::function<void()> after = nullptr;
    std::vector<std::pair<int, std::uint64_t>> rlimits = {};
  };
  auto write_bytes = [](const std::filesystem::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  // The record a first run of this caller leaves, to spoil.
  auto first_record = [&] {
    Finished end = run(Record);
    EXPECT_EQ(end.err, "");
    return record_of(Record);
  };
  bool root = geteuid() == 0;
  Case cases[] = {
      {"a folder that does not exist", [&] { std::filesystem::remove(memory); },
       "No such file or directory"},
      {"a folder the user may not write", [&] { chmod(memory.c_str(), 0500); },
       root ? "" : "Permission denied", [&] { chmod(memory.c_str(), 0700); }},
      {"a corrupt record", [&] { write_bytes(first_record(), std::string(40, 'x')); },
       "starts afresh", [&] { EXPECT_EQ(std::filesystem::file_size(record_of(Record)), 40u); }},
      {"a record cut short by a writer killed mid-write",
       [&] {
         std::filesystem::path record = first_record();
         std::string bytes = whole(record);
         write_bytes(record, bytes.substr(0, 17));
       },
       "starts afresh"},
      {"a record that runs on",
       [&] {
         std::filesystem::path record = first_record();
         write_bytes(record, whole(record) + "z");
       },
       "starts afresh", [&] { EXPECT_EQ(std::filesystem::file_size(record_of(Record)), 40u); }},
      {"a record of another version",
       [&] {
         std::filesystem::path record = first_record();
         std::string bytes = whole(record);
         bytes[4] = 9;
         write_bytes(record, bytes);
       },
       "another version", [&] { EXPECT_EQ(whole(record_of(Record))[4], 9) << "left as it was"; }},
      {"a record that is a symbolic link",
       [&] {
         std::filesystem::path record = first_record();
         std::filesystem::remove(record);
         std::filesystem::create_symlink(dir.path() / "elsewhere", record);
       },
       "not a regular file",
       [&] { EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere")); }},
      {"a full disk, as the file-size limit",
       [] {},
       "File too large",
       nullptr,
       {{RLIMIT_FSIZE, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(memory);
    std::filesystem::create_directory(memory);
    c.set_up();
    Finished end = run(Record, {}, c.rlimits);
    EXPECT_EQ(end.exit_code, 0) << end.err;
    EXPECT_GE(shown(end), 0) << end.out;
    std::vector<std::string> said = lines_of(end.err);
    if (*c.said) {
      ASSERT_EQ(said.size(), 1u) << end.err;
      EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
    } else {
      EXPECT_EQ(end.err, "");
    }
    if (c.after) c.after();
  }
}

// A record locked by another process: one that is killed holding it gives
// it back, and the run goes on remembered; one that holds it on is waited
// for two seconds, then the caller gets a random quote.
TEST_F(Remember, ALockHolderKilledOrStalled) {
  Finished first = run("ada");
  ASSERT_EQ(first.err, "");
  std::filesystem::path record = record_of("ada");
  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "stalled");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0) << "fork failed";
    if (holder == 0) {
      int fd = open(record.c_str(), O_RDWR);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
      (void)!write(ready[1], "1", 1);
      sleep(60);
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    if (killed) {
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
    }
    auto start = std::chrono::steady_clock::now();
    Finished end = run("ada");
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_GE(shown(end), 0);
    if (killed) {
      EXPECT_EQ(end.err, "");
    } else {
      EXPECT_NE(end.err.find("locked by another run"), std::string::npos) << end.err;
      EXPECT_EQ(lines_of(end.err).size(), 1u);
      EXPECT_GE(took, 2s);
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
    }
  }
}

// Eight nodes of one caller at once: every run shows a quote and says
// nothing, and the record stays whole, so that the next calls go on without a
// word; a repeat is all that two runs at once may cost.
TEST_F(Remember, EightNodesOfOneCallerAtOnce) {
  for (int round = 0; round < 3; ++round) {
    std::vector<Finished> ends(8);
    std::vector<std::thread> nodes;
    for (Finished &end : ends) nodes.emplace_back([&] { end = run("ada"); });
    for (std::thread &node : nodes) node.join();
    for (const Finished &end : ends) {
      EXPECT_EQ(end.exit_code, 0) << end.err;
      EXPECT_EQ(end.err, "");
      EXPECT_GE(shown(end), 0);
    }
    EXPECT_EQ(std::filesystem::file_size(record_of("ada")), 40u);
  }
  Finished next = run("ada");
  EXPECT_EQ(next.err, "");
  EXPECT_GE(shown(next), 0);
}

}  // namespace
