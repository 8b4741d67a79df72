// SPDX-License-Identifier: MIT
// quote-door --log under bad logs: a FIFO, a folder, the file-size limit, a
// full disk, a missing or unwritable folder or file, many nodes at once; each
// line naming the quote shown, and a run cut before its key wait still
// leaving its line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/program_posix.h"
#include "tests/sysop_support.h"

namespace {

using namespace std::chrono_literals;
using sysop_support::words_line;
using testing_support::Finished;
using testing_support::Launch;
using testing_support::TempDir;

// Quote n of this file reads "quote n" but two: quote 3 is the first 299
// bytes of its line, which a lone "*" after them ends as the plug-in reads
// it, and quote 6 is spaces alone. Separators with spaces, CR LF and empty
// lines among them.
std::string numbered_quotes() {
  return "quote 0\n*\nquote 1 -- One\n * \r\n\nquote 2\n*\n" + words_line(299) +
         "*\nquote 4\n*\n*\n" + "quote 5\r\n*\r\n   \n\r\n*\nquote 7\n";
}
constexpr int NumberedQuotes = 8;

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fields of a log line: TIME NODE USER LABEL QUOTE FILE.
const std::regex LogLine(
    R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\t([^\t]+)\t([^\t]+)\t([^\t]+)\t([^\t]+)\t([^\t]+)\n)");

// The log's lines, each checked whole; the fields of each.
std::vector<std::smatch> log_lines(const std::string &text, std::vector<std::string> &storage) {
  storage.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    storage.push_back(text.substr(start, end == std::string::npos ? end : end + 1 - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::vector<std::smatch> lines;
  for (const std::string &line : storage) {
    std::smatch match;
    EXPECT_TRUE(std::regex_match(line, match, LogLine)) << "not a whole line: " << line;
    lines.push_back(match);
  }
  return lines;
}

Launch run_with_log(const TempDir &dir, const std::string &log,
                    std::vector<std::string> more = {}) {
  std::vector<std::string> args = {QUOTE_DOOR_PATH, "--no-wait", "--color=never", "--log", log};
  args.insert(args.end(), more.begin(), more.end());
  if (more.empty()) args.insert(args.end(), {"L", "q.txt"});
  return {.args = args, .input_from_dev_null = true, .cwd = dir.path().string()};
}

// Lines as a run writes them, to fill a log with.
std::string earlier_lines(size_t count) {
  std::string lines;
  for (size_t i = 0; i < count; ++i)
    lines += "2026-12-20T10:00:00+00:00\t" + std::to_string(i) + "\tada\tORVA\t0\tq.txt\n";
  return lines;
}

struct BadLog {
  const char *name;
  // Makes the log in dir and gives its path, and its content before the run.
  std::function<std::string(const TempDir &, std::string &before)> make;
  std::vector<std::pair<int, rlim_t>> rlimits;  // of the run
  const char *reason;                           // on standard error
};

void PrintTo(const BadLog &c, std::ostream *out) { *out << c.name; }

std::string a_fifo(const TempDir &dir, std::string &) {
  std::string path = (dir.path() / "fifo.log").string();
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
  return path;
}

// A log of three lines, run under a file-size limit of its size plus extra.
std::function<std::string(const TempDir &, std::string &)> lines_at_the_limit() {
  return [](const TempDir &dir, std::string &before) {
    before = earlier_lines(3);
    return dir.write("runs.log", before);
  };
}

rlim_t three_lines_and(rlim_t extra) { return earlier_lines(3).size() + extra; }

const BadLog BadLogs[] = {
    // Opened without O_NONBLOCK, it would hold the run until a reader came.
    {"FifoWithNoReader", a_fifo, {}, "refused as not a regular file"},
    {"Folder",
     [](const TempDir &dir, std::string &) {
       std::filesystem::create_directory(dir.path() / "logs");
       return (dir.path() / "logs").string();
     },
     {},
     "a folder"},
    {"DeviceFile",
     [](const TempDir &, std::string &) { return std::string("/dev/null"); },
     {},
     "refused as not a regular file"},
    // SIGXFSZ would end the run before the quote shows.
    {"AtTheFileSizeLimit",
     lines_at_the_limit(),
     {{RLIMIT_FSIZE, three_lines_and(0)}},
     "over the file-size limit"},
    // Part of the line fits: it is taken back, so no partial line is left.
    {"PartOfTheLineFits",
     lines_at_the_limit(),
     {{RLIMIT_FSIZE, three_lines_and(20)}},
     "over the file-size limit"},
    {"NoFileSizeAtAll",
     [](const TempDir &dir, std::string &) { return (dir.path() / "new.log").string(); },
     {{RLIMIT_FSIZE, 0}},
     "over the file-size limit"},
};

class BadLogTest : public ::testing::TestWithParam<BadLog> {};

// The run neither waits on the log nor dies of it: the quote shows, one line
// says why the log is not written, and the log keeps only whole lines.
TEST_P(BadLogTest, TheRunGoesOnAndTheLogKeepsWholeLines) {
  const BadLog &c = GetParam();
  TempDir dir;
  dir.write("q.txt", "The show goes on. -- A sysop\n");
  std::string before;
  std::string log = c.make(dir, before);
  Launch launch = run_with_log(dir, log);
  launch.rlimits = c.rlimits;
  launch.limit = 20s;
  Finished run = testing_support::run_program(launch);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("The show goes on. -- A sysop"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "quote-door: cannot append to the log " + log + ": " + c.reason +
                         "; the line is not written\n");
  struct stat info;
  if (stat(log.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    EXPECT_EQ(read_file(log), before);
  }
}

std::string case_name(const ::testing::TestParamInfo<BadLog> &row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, BadLogTest, ::testing::ValuesIn(BadLogs), case_name);

// A log that cannot be made or written says which: its folder is missing, or
// which user may not write the file or its folder. As root (CI), the run is
// another user's, through setpriv; as anyone else, the modes keep the user out.
struct UnwritableLog {
  const char *name;
  const char *uid;  // the run's, under root
  // Makes what the log is kept out of in dir and gives its path, and the reason.
  std::function<std::string(const TempDir &, const std::string &user, std::string &reason)> make;
  bool only_as_root;
};

void PrintTo(const UnwritableLog &c, std::ostream *out) { *out << c.name; }

std::string user_named(uid_t uid) {
  const passwd *entry = getpwuid(uid);
  return entry != nullptr ? entry->pw_name : std::to_string(uid);
}

// A folder the run's user may read and search, but not write.
std::filesystem::path kept_folder(const TempDir &dir, const char *name) {
  std::filesystem::path folder = dir.path() / name;
  std::filesystem::create_directory(folder);
  EXPECT_EQ(chmod(folder.c_str(), 0555), 0);
  return folder;
}

const UnwritableLog UnwritableLogs[] = {
    {"MissingFolder", "65534",
     [](const TempDir &dir, const std::string &, std::string &reason) {
       reason = "the folder " + (dir.path() / "logs").string() + " does not exist";
       return (dir.path() / "logs" / "quote-door.log").string();
     },
     false},
    {"FolderOfAnotherUser", "65534",
     [](const TempDir &dir, const std::string &user, std::string &reason) {
       std::filesystem::path folder = kept_folder(dir, "logs");
       reason = "the user " + user + " may not write the folder " + folder.string();
       return (folder / "quote-door.log").string();
     },
     false},
    {"FileOfAnotherUser", "65534",
     [](const TempDir &dir, const std::string &user, std::string &reason) {
       std::string log = dir.write("quote-door.log", earlier_lines(2));
       EXPECT_EQ(chmod(log.c_str(), 0444), 0);
       reason = "the user " + user + " may not write it";
       return log;
     },
     false},
    // A user that only a container or a unit maps has a number and no name.
    {"UserWithNoName", "61184",
     [](const TempDir &dir, const std::string &, std::string &reason) {
       std::filesystem::path folder = kept_folder(dir, "logs");
       reason = "the user 61184 may not write the folder " + folder.string();
       return (folder / "quote-door.log").string();
     },
     true},
    {"FolderAboveClosed", "65534",
     [](const TempDir &dir, const std::string &user, std::string &reason) {
       std::filesystem::path above = dir.path() / "private";
       std::filesystem::create_directory(above);
       std::filesystem::create_directory(above / "logs");
       EXPECT_EQ(chmod(above.c_str(), 0700), 0);
       reason = "the user " + user + " may not reach the folder " + (above / "logs").string();
       return (above / "logs" / "quote-door.log").string();
     },
     true},
};

class UnwritableLogTest : public ::testing::TestWithParam<UnwritableLog> {};

TEST_P(UnwritableLogTest, TheReasonTellsTheCauseApart) {
  const UnwritableLog &c = GetParam();
  bool as_root = geteuid() == 0;
  if (c.only_as_root && !as_root) GTEST_SKIP() << "needs root, to run as a user with no name";
  if (as_root && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  std::string quotes = dir.write("q.txt", "The show goes on. -- A sysop\n");
  ASSERT_EQ(chmod(quotes.c_str(), 0644), 0);
  std::string user =
      as_root ? user_named(static_cast<uid_t>(std::stoul(c.uid))) : user_named(geteuid());
  std::string reason;
  std::string log = c.make(dir, user, reason);
  std::string before = read_file(log);
  Launch launch = run_with_log(dir, log);
  if (as_root)
    launch.args.insert(launch.args.begin(), {"/usr/bin/setpriv", std::string("--reuid=") + c.uid,
                                             std::string("--regid=") + c.uid, "--clear-groups"});
  launch.limit = 20s;
  Finished run = testing_support::run_program(launch);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("The show goes on. -- A sysop"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "quote-door: cannot append to the log " + log + ": " + reason +
                         "; the line is not written\n");
  EXPECT_EQ(read_file(log), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableLogTest, ::testing::ValuesIn(UnwritableLogs),
                         [](const ::testing::TestParamInfo<UnwritableLog> &row) {
                           return std::string(row.param.name);
                         });

// A FIFO with a reader opens at once, and is refused still: nothing reaches the reader.
TEST(Log, FifoWithAReaderGetsNothing) {
  TempDir dir;
  dir.write("q.txt", "quote\n");
  std::string before;
  std::string fifo = a_fifo(dir, before);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Finished run = testing_support::run_program(run_with_log(dir, fifo));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.err.find("refused as not a regular file"), std::string::npos) << run.err;
  char byte;
  EXPECT_LE(read(reader, &byte, 1), 0);
  close(reader);
}

// A mount namespace of the child's own: as root, or as a user mapped to root
// in a user namespace of its own.
bool own_mount_namespace() {
  if (unshare(CLONE_NEWNS) != 0) {
    std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " + uid + " 1";
    std::ofstream("/proc/self/gid_map") << "0 " + gid + " 1";
  }
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Whole lines that fill one page of the disk but 20 bytes.
std::string a_page_but_20_bytes() {
  auto room = static_cast<size_t>(sysconf(_SC_PAGESIZE)) - 20;
  std::string lines = earlier_lines(room / 100);
  return lines + std::string(room - lines.size() - 1, '-') + "\n";
}

// A node that keeps the log locked holds no run: the line is given up after
// a bounded wait, and the quote shows.
TEST(Log, ALockHeldElsewhereIsNotWaitedForLong) {
  TempDir dir;
  dir.write("q.txt", "Not held -- A sysop\n");
  std::string log = dir.write("runs.log", earlier_lines(2));
  int holder = open(log.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  Launch launch = run_with_log(dir, log);
  launch.limit = 30s;
  Finished run = testing_support::run_program(launch);
  close(holder);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("Not held -- A sysop"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "quote-door: cannot append to the log " + log +
                         ": another process holds its lock; the line is not written\n");
  EXPECT_EQ(read_file(log), earlier_lines(2));
}

// In a mount namespace of its own, the child fills a small tmpfs to its last
// bytes and runs quote-door there three times; after each it copies the log
// to out. False when this system lets the tests mount nothing.
bool runs_on_a_full_tmpfs(const TempDir &dir, const std::string &disk, const std::string &out) {
  long page = sysconf(_SC_PAGESIZE);
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    std::string size = "size=" + std::to_string(2 * page);
    if (!own_mount_namespace() || ::mount("none", disk.c_str(), "tmpfs", 0, size.c_str()) != 0)
      _exit(77);
    std::ofstream(disk + "/filler") << std::string(page, 'f');
    std::ofstream(disk + "/runs.log") << a_page_but_20_bytes();
    std::ofstream record(out, std::ios::binary);
    for (int i = 0; i < 3; ++i) {
      Finished run = testing_support::run_program(run_with_log(dir, disk + "/runs.log"));
      if (run.exit_code != 0 || run.err.find("No space left") == std::string::npos) _exit(1);
      record << read_file(disk + "/runs.log") << '\f' << std::flush;
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  return true;
}

// A full disk takes part of a line: it is taken back, and the next run's line
// is not glued onto it. Without a tmpfs, a file at the size limit stands in.
TEST(Log, AFullDiskLeavesOnlyWholeLines) {
  TempDir dir;
  dir.write("q.txt", "quote\n");
  std::filesystem::create_directory(dir.path() / "disk");
  std::string out = (dir.path() / "after.txt").string();
  if (runs_on_a_full_tmpfs(dir, (dir.path() / "disk").string(), out)) {
    std::string before = a_page_but_20_bytes();
    EXPECT_EQ(read_file(out), before + '\f' + before + '\f' + before + '\f');
    return;
  }
  std::string log = dir.write("runs.log", earlier_lines(3));
  Launch launch = run_with_log(dir, log);
  launch.rlimits = {{RLIMIT_FSIZE, three_lines_and(20)}};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(testing_support::run_program(launch).exit_code, 0);
  EXPECT_EQ(read_file(log), earlier_lines(3));
}

TEST(Log, TwoHundredRunsAtOnceWriteTwoHundredWholeLines) {
  constexpr int Runs = 200;
  TempDir dir;
  dir.write("q.txt", numbered_quotes());
  std::string log = (dir.path() / "runs.log").string();
  std::vector<pid_t> started;
  for (int i = 0; i < Runs; ++i) {
    std::string name = (dir.path() / std::to_string(i)).string();
    pid_t child = testing_support::start_program(
        run_with_log(dir, log, {"--pick", std::to_string(i), "L", "q.txt"}), name + ".out",
        name + ".err");
    ASSERT_GT(child, 0) << "run " << i;
    started.push_back(child);
  }
  auto deadline = std::chrono::steady_clock::now() + 90s;
  std::vector<Finished> runs;
  for (pid_t child : started) runs.push_back(testing_support::wait_program(child, deadline));
  for (const Finished &run : runs) EXPECT_EQ(run.exit_code, 0);
  std::vector<std::string> storage;
  std::vector<std::smatch> lines = log_lines(read_file(log), storage);
  ASSERT_EQ(lines.size(), static_cast<size_t>(Runs));
  std::vector<int> picked(NumberedQuotes);
  for (const std::smatch &line : lines) ++picked.at(std::stoi(line[4]));
  for (int n = 0; n < NumberedQuotes; ++n)
    EXPECT_EQ(picked[n], Runs / NumberedQuotes + (n < Runs % NumberedQuotes)) << "quote " << n;
}

// The number in the line is the quote that --pick N shows: for a pick past
// the count, and for random picks, each shown again by its number.
TEST(Log, TheQuoteNumberIsThePicks) {
  TempDir dir;
  std::string quotes = dir.write("q.txt", numbered_quotes());
  std::string log = (dir.path() / "runs.log").string();
  std::vector<std::string> shown;
  const long long picks[] = {0, 3, 6, NumberedQuotes, 100, 2147483647};
  for (long long pick : picks) {
    Finished run = testing_support::run_program(
        run_with_log(dir, log, {"--pick", std::to_string(pick), "L", "q.txt"}));
    shown.push_back(run.out);
  }
  for (int i = 0; i < 20; ++i)
    shown.push_back(testing_support::run_program(run_with_log(dir, log)).out);
  std::vector<std::string> storage;
  std::vector<std::smatch> lines = log_lines(read_file(log), storage);
  ASSERT_EQ(lines.size(), shown.size());
  for (size_t i = 0; i < std::size(picks); ++i)
    EXPECT_EQ(lines[i][4], std::to_string(picks[i] % NumberedQuotes)) << "--pick " << picks[i];
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i][3], "L");
    EXPECT_EQ(lines[i][5], "q.txt");
    Finished again =
        testing_support::run_program({.args = {QUOTE_DOOR_PATH, "--no-wait", "--color=never",
                                               "--pick", lines[i][4].str(), "L", quotes},
                                      .input_from_dev_null = true});
    EXPECT_EQ(again.out, shown[i]) << "run " << i << " logged quote " << lines[i][4];
  }
}

// "-" for the quote when none was shown, and the file named as the sysop gave it.
TEST(Log, NoQuoteShownIsADash) {
  TempDir dir;
  dir.write("empty.txt", "*\n");
  std::string log = (dir.path() / "runs.log").string();
  std::filesystem::create_directory(dir.path() / "home");
  std::string tab_name = "tab\there.txt";
  dir.write(tab_name, "quote\n");
  struct Row {
    std::vector<std::string> args;
    std::string quote, file;
  } rows[] = {
      {{"L", "empty.txt"}, "-", "empty.txt"},
      {{"L", "missing.txt"}, "-", "missing.txt"},
      {{"--file", tab_name}, "0", "tab\\x09here.txt"},
      {{"--home", "home", "HOME"}, "-", "home/QUOTES.DAT"},
  };
  for (const Row &row : rows) testing_support::run_program(run_with_log(dir, log, row.args));
  std::vector<std::string> storage;
  std::vector<std::smatch> lines = log_lines(read_file(log), storage);
  ASSERT_EQ(lines.size(), std::size(rows));
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i][4], rows[i].quote) << i;
    EXPECT_EQ(lines[i][5], rows[i].file) << i;
  }
}

// A module that reports its label and never waits for the key: the
// deadline's backstop, or a hang-up, ends the run, and its line is written.
TEST(Log, ARunCutBeforeTheKeyWaitStillLogsItsLine) {
  TempDir dir;
  std::string log = (dir.path() / "runs.log").string();
  std::string drop = dir.write("DOOR.SYS", "COM0:\n0\n0\n7\n0\nY\nY\nY\nY\nAda\n");
  // The backstop: a second after the deadline of one second.
  Launch backstop = run_with_log(
      dir, log, {"--plugin", STALLS_AFTER_LABEL_PLUGIN_PATH, "--timeout", "1", "SLOW"});
  Finished cut = testing_support::run_program(backstop);
  EXPECT_FALSE(cut.timed_out);
  EXPECT_EQ(cut.exit_code, 0);
  // A hang-up, once the module has stalled.
  std::string out = (dir.path() / "hangup.out").string();
  std::string err = (dir.path() / "hangup.err").string();
  pid_t child = testing_support::start_program(
      run_with_log(dir, log, {"--plugin", STALLS_AFTER_LABEL_PLUGIN_PATH, "-D", drop, "GONE"}), out,
      err);
  ASSERT_GT(child, 0);
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (read_file(err).find("stalled") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  kill(child, SIGHUP);
  Finished hung_up = testing_support::wait_program(child, deadline);
  EXPECT_EQ(hung_up.signal, 0);
  EXPECT_EQ(hung_up.exit_code, 0);
  std::vector<std::string> storage;
  std::vector<std::smatch> lines = log_lines(read_file(log), storage);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0][3], "SLOW");
  EXPECT_EQ(lines[0][4], "-");
  EXPECT_EQ(lines[1][1], "7");
  EXPECT_EQ(lines[1][2], "Ada");
  EXPECT_EQ(lines[1][3], "GONE");
  EXPECT_EQ(lines[1][4], "-");
}

}  // namespace
