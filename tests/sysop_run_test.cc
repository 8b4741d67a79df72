// SPDX-License-Identifier: MIT
// A run of quote-door as the sysop sets it up: --no-wait, --file, the line on
// standard error when no quote shows, and picks spread over the whole file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "recording_host/shown.h"
#include "tests/drop_files.h"
#include "tests/program_posix.h"
#include "tests/sysop_support.h"

namespace {

using namespace std::chrono_literals;
using recording::Prompt;
using sysop_support::door_in;
using testing_support::Finished;
using testing_support::TempDir;

const std::string NothingShown = "quote-door: no quote shown: ";

TEST(NoWait, ShowsThePromptAndEndsWithoutAKey) {
  TempDir dir;
  std::string path = dir.write("q.txt", "No waiting -- A login script\n");
  // A terminal that nobody types on: a key wait would never end.
  testing_support::TerminalSession session(
      {.args = {QUOTE_DOOR_PATH, "--no-wait", "--color=never", "L", path}});
  Finished run = session.finish(5s);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("No waiting -- A login script"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[ PRESS ANY KEY ]"), std::string::npos) << run.out;
}

// Standard output that fails is an error of the run, with or without the key
// wait; a door's caller who is gone is not.
TEST(WriteError, OnStandardOutputExitsOneOutsideDoorMode) {
  TempDir dir;
  dir.write("q.txt", "Nowhere to go -- A full disk\n");
  dir.write("DOOR.SYS", testing_support::door_sys({}));
  const std::string Failed =
      "quote-door: cannot write to standard output: No space left on device\n";
  struct Row {
    const char *args;
    int status;
    std::string err;
  } rows[] = {
      {"--no-wait L q.txt", 1, Failed},
      {"L q.txt", 1, Failed},
      {"-D DOOR.SYS L q.txt", 0, ""},
      {"-D DOOR.SYS --no-wait L q.txt", 0, ""},
  };
  for (const Row &row : rows) {
    Finished run = sysop_support::door_to_full_disk(dir, row.args);
    EXPECT_EQ(run.exit_code, row.status) << row.args;
    EXPECT_EQ(run.err, row.err) << row.args;
  }
}

TEST(File, AnyLengthAndAnyBytesTakenAsTheyAre) {
  TempDir dir;
  std::filesystem::path deep = dir.path();
  while (deep.string().size() < 400) deep /= std::string(50, 'd');
  std::filesystem::create_directories(deep);
  std::ofstream(deep / "Mixed\\Case.txt") << "Found by its own name -- A path\n";
  dir.write("QUOTES.TXT", "Upper case\n");
  struct Row {
    std::vector<std::string> args;
    std::string shown;
    std::string err;
  } rows[] = {
      {{"--file", (deep / "Mixed\\Case.txt").string()}, "Found by its own name -- A path", ""},
      {{"--file", (deep / "Mixed\\Case.txt").string(), "MYLABEL"},
       "Found by its own name -- A path",
       ""},
      // No DOS translation: case counts, and "\" is part of a name.
      {{"--file", "quotes.txt"}, "", NothingShown + "quotes.txt: not found\n"},
      {{"--file", (deep / "Mixed/Case.txt").string()},
       "",
       NothingShown + (deep / "Mixed/Case.txt").string() + ": not found\n"},
  };
  for (const Row &row : rows) {
    std::vector<std::string> args = {"--color=never"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    Finished run = door_in(dir, args);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(recording::words_of(run.out.substr(0, run.out.size() - Prompt.size())), row.shown);
    EXPECT_EQ(run.err, row.err);
  }
}

// Each reason a run shows no quote: the caller's screen stays the prompt alone,
// the status 0, and standard error names the file and the reason.
TEST(NothingShown, EachReasonNamed) {
  TempDir dir;
  for (const char *folder : {"empty", "home_of_folder", "home_of_loop", "clash", "exact"})
    std::filesystem::create_directory(dir.path() / folder);
  std::filesystem::create_directory(dir.path() / "home_of_folder" / "Quotes.Dat");
  std::filesystem::create_symlink("QUOTES.DAT", dir.path() / "home_of_loop" / "QUOTES.DAT");
  dir.write("separators.txt", "*\n*\n");
  dir.write("clash/quotes.dat", "lower\n");
  dir.write("clash/Quotes.Dat", "mixed\n");
  dir.write("exact/QUOTES.DAT", "exact\n");
  dir.write("exact/quotes.dat", "lower\n");
  struct Row {
    std::vector<std::string> args;
    std::string err;
    std::string shown = "";
  } rows[] = {
      {{"L", "missing.txt"}, NothingShown + "missing.txt: not found\n"},
      {{"L", "empty"}, NothingShown + "empty: a folder\n"},
      {{"L", "separators.txt"}, NothingShown + "separators.txt: no quote in it\n"},
      {{"L", "/dev/null"}, NothingShown + "/dev/null: refused as not a regular file\n"},
      {{"L", "./" + std::string(78, '/') + "separators.txt"},
       NothingShown + "./" + std::string(38, '/') +
           "...: a path over 79 characters, which the plug-in refuses; --file takes any "
           "length\n"},
      {{"--home", "empty"}, NothingShown + "no QUOTES.DAT, in any case, in the folder empty\n"},
      {{"--home", "home_of_folder"}, NothingShown + "home_of_folder/Quotes.Dat: a folder\n"},
      {{"--home", "home_of_loop"},
       NothingShown + "home_of_loop/QUOTES.DAT: a loop of symbolic links\n"},
      // Names that differ only in case: the exact one, else the first in byte order.
      {{"--home", "clash"},
       "quote-door: clash/Quotes.Dat: 2 names differ from QUOTES.DAT only in case; read "
       "Quotes.Dat, the first in byte order\n",
       "mixed"},
      {{"--home", "exact"}, "", "exact"},
      // A lone operand is the LABEL, even where it names a file.
      {{"separators.txt"},
       "quote-door: separators.txt is taken as the LABEL, not as the quote file: to read it, "
       "give --file separators.txt\n",
       "*"},
  };
  for (const Row &row : rows) {
    std::vector<std::string> args = {"--color=never"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    Finished run = door_in(dir, args);
    EXPECT_EQ(run.exit_code, 0) << row.args.back();
    EXPECT_EQ(run.err, row.err) << row.args.back();
    ASSERT_TRUE(run.out.ends_with(Prompt)) << run.out;
    std::string quote = recording::words_of(run.out.substr(0, run.out.size() - Prompt.size()));
    if (row.shown == "*")
      EXPECT_FALSE(quote.empty()) << "a bundled quote";
    else
      EXPECT_EQ(quote, row.shown) << row.args.back();
  }
  if (geteuid() != 0) {  // root reads any file whatever its mode
    chmod(dir.write("locked.txt", "text\n").c_str(), 0);
    Finished run = door_in(dir, {"L", "locked.txt"});
    EXPECT_EQ(run.err, NothingShown + "locked.txt: permission denied\n");
  }
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The label field of a log's one line.
std::string logged_label(const std::string &log) {
  std::string line = read_file(log);
  size_t at = 0;
  for (int field = 0; field < 3 && at != std::string::npos; ++field) at = line.find('\t', at + 1);
  if (at == std::string::npos) return "no label in: " + line;
  return line.substr(at + 1, line.find('\t', at + 1) - at - 1);
}

// A lone operand beside the configuration file's "file =" is the LABEL too:
// a file of that name is pointed to --file, and the log has the label whole,
// though the plug-in keeps 13 characters of it.
TEST(LoneOperand, BesideTheConfigurationsFilesPointsToFileAndIsLoggedWhole) {
  TempDir dir;
  std::string conf_quotes = dir.write("conf.txt", "From the configuration -- C\n");
  std::string own = dir.write("own-quotes.txt", "The sysop's own -- S\n");
  std::string conf = dir.write("q.conf", "file = " + conf_quotes + "\n");
  std::string log = (dir.path() / "door.log").string();
  struct Row {
    std::vector<std::string> args;
    std::string err;
    std::string label;
  } rows[] = {
      {{"--config", conf, own},
       "quote-door: " + own +
           " is taken as the LABEL, not as a quote file: the quote files are "
           "those of " +
           conf + ":1: file; to read " + own + " instead, give --file " + own + "\n",
       own},
      // Beside --file on the command line, a LABEL is what the sysop meant.
      {{"--no-config", "--file", conf_quotes, own}, "", own},
      {{"--no-config", "--file", conf_quotes, "A-LABEL-OF-20-CHARS"}, "", "A-LABEL-OF-20-CHARS"},
      {{"--no-config", "--file", conf_quotes, "THIRTEEN-CHRS"}, "", "THIRTEEN-CHRS"},
      {{"--no-config", "--file", conf_quotes}, "", "ORVA"},
  };
  for (const Row &row : rows) {
    std::filesystem::remove(log);
    std::vector<std::string> args = {"--color=never", "--no-wait", "--log", log};
    args.insert(args.end(), row.args.begin(), row.args.end());
    Finished run = door_in(dir, args);
    EXPECT_EQ(run.exit_code, 0) << row.args.back();
    EXPECT_EQ(run.err, row.err) << row.args.back();
    EXPECT_NE(run.out.find("From the configuration"), std::string::npos) << run.out;
    EXPECT_EQ(logged_label(log), row.label);
  }
}

// Starts runs of quote-door on the quote file all at once and gives the first
// line each showed.
std::vector<std::string> first_lines_of_runs(const TempDir &dir, int runs) {
  std::vector<pid_t> started;
  for (int i = 0; i < runs; ++i) {
    std::string name = (dir.path() / ("run" + std::to_string(i))).string();
    started.push_back(testing_support::start_program(
        {.args = {QUOTE_DOOR_PATH, "--color=never", "L", "q.txt"}, .cwd = dir.path().string()},
        name + ".out", name + ".err"));
  }
  auto deadline = std::chrono::steady_clock::now() + 100s;
  std::vector<std::string> lines;
  for (int i = 0; i < runs; ++i) {
    Finished run = testing_support::wait_program(started[i], deadline);
    EXPECT_GT(started[i], 0) << "run " << i << " could not start";
    EXPECT_EQ(run.exit_code, 0) << "run " << i;
    std::string out = read_file((dir.path() / ("run" + std::to_string(i) + ".out")).string());
    lines.push_back(out.substr(0, out.find('\n')));
  }
  return lines;
}

TEST(RandomPick, RunsStartedTogetherSpreadOverTheQuotes) {
  TempDir dir;
  std::string file;
  for (int i = 0; i < 10; ++i) file += "quote " + std::to_string(i) + "\n*\n";
  dir.write("q.txt", file);
  std::vector<std::string> lines = first_lines_of_runs(dir, 200);
  std::set<std::string> distinct(lines.begin(), lines.end());
  // 200 fair picks of 10 leave 3 quotes out less than once in 10^28 tries.
  EXPECT_GE(distinct.size(), 8u);
}

TEST(RandomPick, QuotesPast65536AreReached) {
  TempDir dir;
  std::string file;
  for (int i = 0; i < 70000; ++i) file += "quote " + std::to_string(i) + "\n*\n";
  dir.write("q.txt", file);
  std::vector<std::string> lines = first_lines_of_runs(dir, 300);
  // Each fair pick lands past 65,535 with odds of 4,464 in 70,000; 300 picks all
  // miss about once in 10^8 tries.
  int past = 0;
  for (const std::string &line : lines)
    if (line.starts_with("  quote ") && std::stoi(line.substr(8)) >= 65536) ++past;
  EXPECT_GT(past, 0);
}

}  // namespace
