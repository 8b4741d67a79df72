// SPDX-License-Identifier: MIT
// quote-door --from-fortune --into: the collections in code page 437, put in
// place beside the sysop's own quotes, and every way it can fail leaving the
// target byte for byte as it was, with no temporary file left beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/program_posix.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Finished;
using testing_support::Launch;
using testing_support::TempDir;

// Runs the real program to import fortune files into a folder that also holds the sysop's own
// quotes, then checks the bytes, modes and names found there. The fixture builds the folder and
// its import() builds the command line, which single tests alter with limits, another user or
// another working folder before running it. Failure tests read the target beforehand and compare
// it afterwards, together with the folder's names, so that neither a half-written target nor a
// leftover file goes unnoticed. Interruption needs its own process handling, since the signal has
// to arrive while the import is under way.
const std::string QuoteDoor = QUOTE_DOOR_PATH;

// A file that cannot be opened reads as empty, so a vanished target shows up as a difference from
// its earlier text.
std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names starting with a dot are included, which is what makes a leftover temporary file visible.
// Sorting is needed because a directory is read in no fixed order.
std::vector<std::string> names_in(const std::filesystem::path &folder) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Collections lie in the temporary folder itself and targets in quotes below it, so the list of
// names in quotes changes only through an import or a test's own additions.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(quotes());
    own = dir.write("quotes/QUOTES.DAT", "The sysop's own -- Sysop\n*\n");
    target = dir.write("quotes/classics.dat", "The old classics -- Still here\n");
    // Differs from the 0644 that a new target gets, so the tests can tell a mode carried over from
    // one newly set.
    chmod(target.c_str(), 0640);
    // Holds one character that code page 437 has, e acute, and five that it lacks: two curly
    // quotes, an ellipsis, a CJK character and a long dash.
    dir.write("one",
              "Caf\xc3\xa9 \xe2\x80\x9c"
              "au lait\xe2\x80\x9d\xe2\x80\xa6 \xe6\x97\xa5\n"
              "\t-- A waiter\n%\nSecond \xe2\x80\x94 and last\n");
    dir.write("two", "Third\n%\nFourth\n%\n");
  }

  std::filesystem::path quotes() const { return dir.path() / "quotes"; }

  // Collections are given by full path, so a test may change the working folder; the target is
  // passed as it stands, so it may be relative. What is in more comes last.
  Launch import(const std::vector<std::string> &fortunes, const std::string &into,
                std::vector<std::string> more = {}) const {
    Launch launch;
    launch.args = {QuoteDoor, "--no-config", "--from-fortune"};
    for (const std::string &file : fortunes) launch.args.push_back((dir.path() / file).string());
    launch.args.insert(launch.args.end(), {"--into", into});
    launch.args.insert(launch.args.end(), more.begin(), more.end());
    launch.input_from_dev_null = true;
    return launch;
  }

  // The target and the sysop's own quotes as they were, and nothing more in their folder.
  void expect_untouched(const std::string &target_before, const std::string &what) const {
    // Fits only tests that put nothing else into quotes, as the list of names must match exactly.
    // The caller has to read target_before ahead of the run.
    EXPECT_EQ(read_file(target), target_before) << what;
    EXPECT_EQ(read_file(own), "The sysop's own -- Sysop\n*\n") << what;
    EXPECT_EQ(names_in(quotes()), (std::vector<std::string>{"QUOTES.DAT", "classics.dat"})) << what;
  }

  TempDir dir;
  std::string own, target;
};

// The old target's text is replaced, not added to, while its mode stays. The separator at the end
// of "two" does not count as a fifth, empty fortune.
TEST_F(ImportTest, WritesCodePage437BesideTheSysopsOwnQuotes) {
  Finished run = testing_support::run_program(import({"one", "two"}, target));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // e acute as code page 437's, curly quotes and the dash as ASCII, the
  // ellipsis as three dots, and what has no stand-in as "?".
  EXPECT_EQ(
      read_file(target),
      "Caf\x82 \"au lait\"... ?\n-- A waiter\n*\nSecond - and last\n*\nThird\n*\nFourth\n*\n");
  // The five are the two curly quotes, the ellipsis, the long dash and the CJK character, of which
  // only the last became "?". E acute is not counted, having a byte of its own in code page 437.
  EXPECT_EQ(run.out, target +
                         ": 4 fortunes in, 4 quotes written; 5 characters stood in for, 1 of them "
                         "by \"?\"; 0 notes; 0 warnings\n");
  EXPECT_EQ(run.err, "");
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u) << "the old file's mode";
  EXPECT_EQ(read_file(own), "The sysop's own -- Sysop\n*\n");
  EXPECT_EQ(names_in(quotes()), (std::vector<std::string>{"QUOTES.DAT", "classics.dat"}));

  // A new target, named relative to the working folder, is made readable by every node.
  Launch fresh = import({"two"}, "fresh.dat");
  fresh.cwd = quotes().string();
  Finished made = testing_support::run_program(fresh);
  EXPECT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(read_file(quotes() / "fresh.dat"), "Third\n*\nFourth\n*\n");
  ASSERT_EQ(stat((quotes() / "fresh.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);

  // Without --into, the bytes go to standard output as the collections hold them.
  Finished piped = testing_support::run_program(
      {.args = {QuoteDoor, "--no-config", "--from-fortune", (dir.path() / "one").string()},
       .input_from_dev_null = true});
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_NE(piped.out.find("Caf\xc3\xa9 \xe2\x80\x9c"
                           "au lait"),
            std::string::npos)
      << piped.out;
}

// Warnings of --check are reported and the file put in place; --strict refuses it.
TEST_F(ImportTest, WarningsAreReportedAndFatalOnlyWithStrict) {
  dir.write("backspace", "A typo\bo\n\t-- Nobody\n");
  const std::string before = read_file(target);
  Finished strict = testing_support::run_program(import({"backspace"}, target, {"--strict"}));
  EXPECT_EQ(strict.exit_code, 1);
  EXPECT_NE(strict.err.find(target + ":1: warning: the control character BS"), std::string::npos)
      << strict.err;
  EXPECT_NE(strict.err.find("quote-door: --into " + target + ": 1 warning above, and --strict; " +
                            target + " is left as it was\n"),
            std::string::npos)
      << strict.err;
  EXPECT_EQ(strict.out, "");
  expect_untouched(before, "--strict");

  Finished lenient = testing_support::run_program(import({"backspace"}, target));
  EXPECT_EQ(lenient.exit_code, 0) << lenient.err;
  EXPECT_NE(lenient.err.find(target + ":1: warning: the control character BS"), std::string::npos);
  EXPECT_NE(lenient.out.find("; 1 warning\n"), std::string::npos) << lenient.out;
  EXPECT_EQ(read_file(target), "A typo\bo\n-- Nobody\n*\n");
}

// The rows share one folder, so each failure must leave it intact for the next. Bad collections
// and bad targets both end with exit code 1 and a single line that names the cause and the target.
TEST_F(ImportTest, BadInputLeavesTheTargetAsItWas) {
  dir.write("none", "%\n%\n");
  dir.write("latin1", "Fine\n%\nCaf\xe9\n");
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end.
  dir.write("riddles.dat", std::string("\0\0\0\2\0\0\0\7", 8) + "index");
  dir.write("riddles", "Why?\n%\n");
  std::filesystem::create_directory(dir.path() / "folder");
  ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  // These three are targets an import must refuse. They are additions to quotes, which is why this
  // test compares the names itself and does not call expect_untouched.
  std::filesystem::create_directory(quotes() / "a-folder");
  std::filesystem::create_symlink("QUOTES.DAT", quotes() / "link.dat");
  ASSERT_EQ(mkfifo((quotes() / "pipe.dat").c_str(), 0600), 0);
  std::string t = target;
  struct Row {
    std::vector<std::string> fortunes;
    std::string into;
    std::string said;  // the one line on standard error
  } rows[] = {
      {{"fifo"},
       t,
       "--from-fortune " + (dir.path() / "fifo").string() + ": refused as not a regular file; " +
           t + " is left as it was"},
      {{"one", "folder"},
       t,
       "--from-fortune " + (dir.path() / "folder").string() + ": a folder; " + t +
           " is left as it was"},
      {{"riddles.dat"},
       t,
       "--from-fortune " + (dir.path() / "riddles.dat").string() +
           ": not text but binary, as strfile's index is: convert " +
           (dir.path() / "riddles").string() + ", the fortune file of the same name; " + t +
           " is left as it was"},
      {{"missing"},
       t,
       "--from-fortune " + (dir.path() / "missing").string() + ": not found; " + t +
           " is left as it was"},
      {{"latin1"},
       t,
       "--from-fortune " + (dir.path() / "latin1").string() +
           ":3: not UTF-8 from byte 4 of the line (iconv -f ITS-CHARSET -t "
           "UTF-8 converts the file); " +
           t + " is left as it was"},
      {{"none"},
       t,
       "--into " + t + ": the fortune files hold no quote to put in place; " + t +
           " is left as it was"},
      {{"one"},
       (quotes() / "link.dat").string(),
       "--into " + (quotes() / "link.dat").string() +
           ": a symbolic link: name the file it leads to, which is renamed over, not the link; " +
           (quotes() / "link.dat").string() + " is left as it was"},
      {{"one"},
       (quotes() / "a-folder").string(),
       "--into " + (quotes() / "a-folder").string() + ": not a regular file; " +
           (quotes() / "a-folder").string() + " is left as it was"},
      {{"one"},
       (quotes() / "pipe.dat").string(),
       "--into " + (quotes() / "pipe.dat").string() + ": not a regular file; " +
           (quotes() / "pipe.dat").string() + " is left as it was"},
      {{"one"},
       (dir.path() / "nowhere/q.dat").string(),
       "--into " + (dir.path() / "nowhere/q.dat").string() + ": cannot open its folder " +
           (dir.path() / "nowhere").string() + ": not found; " +
           (dir.path() / "nowhere/q.dat").string() + " is left as it was"},
  };
  const std::string before = read_file(target);
  for (const Row &row : rows) {
    Finished run = testing_support::run_program(import(row.fortunes, row.into));
    EXPECT_EQ(run.exit_code, 1) << row.said;
    EXPECT_EQ(run.err, "quote-door: " + row.said + "\n");
    EXPECT_EQ(run.out, "");
    // Reads through the link, so it checks that the sysop's own quotes were not written to; the
    // next line checks that the link itself was not replaced by a file.
    EXPECT_EQ(read_file(quotes() / "link.dat"), "The sysop's own -- Sysop\n*\n");
    EXPECT_TRUE(std::filesystem::is_symlink(quotes() / "link.dat"));
    EXPECT_EQ(read_file(target), before) << row.said;
    EXPECT_EQ(names_in(quotes()),
              (std::vector<std::string>{"QUOTES.DAT", "a-folder", "classics.dat", "link.dat",
                                        "pipe.dat"}))
        << row.said;
  }
}

// A folder the user may not write: as root, the run is another user's.
TEST_F(ImportTest, AFolderTheUserCannotWrite) {
  Launch launch = import({"one"}, target);
  // Permission bits do not hold root back, so the import runs under another user and group,
  // without root's further groups. That user must still reach the folder and read the collection
  // and the target, or the run would fail for a reason other than the one tested.
  if (geteuid() == 0) {
    launch.args.insert(launch.args.begin(),
                       {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    chmod(dir.path().c_str(), 0755);
    chmod((dir.path() / "one").c_str(), 0644);
    chmod(target.c_str(), 0644);
  } else {
    ASSERT_EQ(chmod(quotes().c_str(), 0555), 0);
  }
  const std::string before = read_file(target);
  Finished run = testing_support::run_program(launch);
  // Put back before the checks: in a folder of mode 0555 an ordinary user cannot remove files, so
  // cleaning up would fail.
  chmod(quotes().c_str(), 0755);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(run.err, "quote-door: --into " + target + ": cannot make a file in " +
                         quotes().string() + ": permission denied; " + target +
                         " is left as it was\n");
  expect_untouched(before, "an unwritable folder");
}

// A write over the file-size limit, as a full disk, fails the import.
TEST_F(ImportTest, AFileSizeLimitFailsTheWriteAndLeavesNothing) {
  std::string many;
  for (int i = 0; i < 2000; ++i) many += "Quote number " + std::to_string(i) + " of many\n%\n";
  dir.write("many", many);
  Launch launch = import({"many"}, target);
  launch.rlimits = {{RLIMIT_FSIZE, 4096}};
  const std::string before = read_file(target);
  Finished run = testing_support::run_program(launch);
  // Passing the limit raises SIGXFSZ, which ends a process by default. No signal here means that
  // the import lived to see the write fail, report it and remove its file.
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find(": File too large; " + target + " is left as it was\n"), std::string::npos)
      << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  expect_untouched(before, "RLIMIT_FSIZE");
}

// What a killed import leaves is removed by the next; one that a running
// import holds stays.
TEST_F(ImportTest, TheNextImportRemovesWhatAKilledOneLeft) {
  std::string left = dir.write("quotes/.classics.dat.import-k1lled", "half of it\n");
  std::string other = dir.write("quotes/.other.dat.import-abc123", "half\n");
  std::string held = dir.write("quotes/.classics.dat.import-runnin", "being written\n");
  std::string look_alike = dir.write("quotes/.classics.dat.import-TOO-LONG", "mine\n");
  // The lock belongs to this open file and ends when it is closed, so the descriptor stays open
  // until the run is over.
  int holder = open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  Finished run = testing_support::run_program(import({"two"}, target));
  close(holder);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_FALSE(std::filesystem::exists(other));
  EXPECT_EQ(read_file(held), "being written\n");
  EXPECT_EQ(read_file(look_alike), "mine\n");
  EXPECT_EQ(read_file(target), "Third\n*\nFourth\n*\n");
}

// Root gives the new file the old one's owner and group too.
TEST_F(ImportTest, KeepsTheOwnerWhereItMay) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  ASSERT_EQ(chown(target.c_str(), 1234, 5678), 0);
  Finished run = testing_support::run_program(import({"two"}, target));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 1234u);
  EXPECT_EQ(info.st_gid, 5678u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Started with its standard error on a pipe that the test leaves unread, the
// import stops at a note once the pipe is full, its new file made: then it
// is sent the signal.
Finished interrupted_import(const Launch &launch, const std::filesystem::path &folder, int signal) {
  Finished finished;
  int err[2];
  if (pipe(err) != 0) return finished;
  pid_t child = fork();
  if (child < 0) {
    close(err[0]);
    close(err[1]);
    return finished;
  }
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err[1], 2);
    std::vector<char *> args;
    // execv takes pointers to non-const characters but does not change them; the list has to end
    // with a null pointer.
    for (const std::string &arg : launch.args) args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only if execv fails. _exit leaves without running the test program's exit handlers
    // or flushing its buffers a second time in the child.
    _exit(127);
  }
  // With a write end still open here, the reading below would not come to an end once the import
  // is gone.
  close(err[1]);
  auto temporary_made = [&] {
    for (const auto &entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().find(".import-") != std::string::npos) return true;
    return false;
  };
  // If no temporary file appears in time, the signal is sent all the same, so the child is still
  // ended and collected and the test's checks report the failure.
  auto deadline = std::chrono::steady_clock::now() + testing_support::scaled(10s);
  while (!temporary_made() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  // The pipe full: the import waits in its write of a note.
  std::this_thread::sleep_for(testing_support::scaled(200ms));
  kill(child, signal);
  char buffer[4096];
  ssize_t got;
  // Reading must not start before the signal, as it would let the import run on. It must come
  // before waitpid, since the last message needs room in the full pipe and the import could
  // otherwise wait for ever. The end of the data means that the import has closed its side.
  while ((got = read(err[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) finished.err.append(buffer, static_cast<size_t>(got));
  close(err[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Keeps the two endings apart: an exit code when the import caught the signal and left by
  // itself, a signal when it was killed by it.
  if (WIFEXITED(status)) finished.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) finished.signal = WTERMSIG(status);
  return finished;
}

TEST_F(ImportTest, AnInterruptedImportLeavesTheTargetAsItWas) {
  // Each entry's empty line gives a note: far more than a pipe holds.
  std::string noted;
  for (int i = 0; i < 4000; ++i)
    noted += "A paragraph\n\nand another " + std::to_string(i) + "\n%\n";
  dir.write("noted", noted);
  const std::string before = read_file(target);
  // Both signals use the same target, so the second round also shows that the first left nothing
  // behind.
  for (int signal : {SIGINT, SIGTERM}) {
    Finished run = interrupted_import(import({"noted"}, target), quotes(), signal);
    EXPECT_EQ(run.signal, 0) << strsignal(signal);
    EXPECT_EQ(run.exit_code, 1) << strsignal(signal);
    // The leading newline requires the message to start on a line of its own, even though the
    // signal broke into the writing of a note.
    EXPECT_TRUE(run.err.ends_with("\nquote-door: --into " + target + ": interrupted; " + target +
                                  " is left as it was\n"))
        << run.err.substr(run.err.size() - std::min<size_t>(run.err.size(), 300));
    expect_untouched(before, strsignal(signal));
  }
}

}  // namespace
