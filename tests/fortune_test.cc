// SPDX-License-Identifier: MIT
// quote-door --from-fortune: fortune entries as quotes, each line the quote
// format would read otherwise noted, and the round trip through --list, also
// on fortune-mod's own data files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/program_posix.h"
#include "tests/sysop_support.h"

namespace {

using sysop_support::door_in;
using sysop_support::words_line;
using testing_support::Finished;
using testing_support::TempDir;

TEST(Fortune, SummaryCountsEntriesAndBytesPastAscii) {
  TempDir dir;
  dir.write("f", "caf\xc3\xa9\n%\nplain\n%\n  \n%\nna\xc3\xafve\n");
  Finished run = door_in(dir, {"--from-fortune=f"});
  EXPECT_EQ(run.err,
            "quote-door: f: 3 entries written as quotes, 1 without words left; 0 notes; 2 "
            "entries hold bytes past ASCII, copied as they are: for callers on code page 437, "
            "pass the quote file through iconv -f UTF-8 -t CP437//TRANSLIT\n");
  Finished missing = door_in(dir, {"--from-fortune", "missing"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "quote-door: --from-fortune missing: not found\n");
}

TEST(Fortune, OneEntryIsOne) {
  TempDir dir;
  dir.write("f", "alone\n");
  Finished run = door_in(dir, {"--from-fortune", "f"});
  EXPECT_EQ(run.out, "alone\n*\n");
  EXPECT_EQ(run.err, "quote-door: f: 1 entry written as a quote; 0 notes\n");
}

// Files that are not fortune files are refused before anything is written,
// at once, with exit 1: nothing is read from a device or waited for on a FIFO.
TEST(Fortune, OnlyRegularTextFiles) {
  TempDir dir;
  dir.write("good", "words\n");
  std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Row {
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {{"--from-fortune", "/dev/zero"},
       "quote-door: --from-fortune /dev/zero: refused as not a regular file\n"},
      {{"--from-fortune", "fifo"},
       "quote-door: --from-fortune fifo: refused as not a regular file\n"},
      {{"--from-fortune", "good", "missing"}, "quote-door: --from-fortune missing: not found\n"},
      {{"--from-fortune", "missing", "good"}, "quote-door: --from-fortune missing: not found\n"},
  };
  for (const Row &row : rows) {
    Finished run = door_in(dir, row.args);
    EXPECT_FALSE(run.timed_out) << row.args[1];
    EXPECT_EQ(run.exit_code, 1) << row.args[1];
    EXPECT_EQ(run.out, "") << row.args[1];
    EXPECT_EQ(run.err, row.err);
  }
}

TEST(Fortune, WriteErrorExitsOne) {
  TempDir dir;
  std::string fortunes;
  for (int i = 0; i < 20000; ++i) fortunes += "entry " + std::to_string(i) + "\n%\n";
  dir.write("f", fortunes);
  Finished run = sysop_support::door_to_full_disk(dir, "--from-fortune f");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("--from-fortune: cannot write to standard output"), std::string::npos)
      << run.err;
}

// strfile's index, f.dat, sits one tab away from the fortune file f.
TEST(Fortune, StrfilesIndexPointsToTheTextFile) {
  TempDir dir;
  std::string fortunes = dir.write("f", "one\n%\ntwo\n%\nthree\n");
  if (!std::filesystem::exists("/usr/bin/strfile")) {
    // CI installs fortune-mod; there the test must not pass without it.
    if (std::getenv("CI")) FAIL() << "fortune-mod is not installed";
    GTEST_SKIP() << "strfile is not installed (apt-get install fortune-mod)";
  }
  Finished indexed = testing_support::run_program({.args = {"/usr/bin/strfile", fortunes}});
  ASSERT_EQ(indexed.exit_code, 0) << indexed.err;
  Finished run = door_in(dir, {"--from-fortune", "f.dat"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "quote-door: --from-fortune f.dat: not text but binary, as strfile's index is: "
            "convert f, the fortune file of the same name\n");
  std::filesystem::rename(dir.path() / "f.dat", dir.path() / "index");
  Finished renamed = door_in(dir, {"--from-fortune", "index"});
  EXPECT_EQ(renamed.exit_code, 1);
  EXPECT_NE(renamed.err.find("the fortune file of the same name, without .dat"), std::string::npos)
      << renamed.err;
}

// The output ends with a separator: two outputs joined hold every quote of
// both, and so does one run over both files.
TEST(Fortune, OutputsJoinSafely) {
  TempDir dir;
  dir.write("a", "first of a\n%\nsecond of a\n%\nlast of a\n\t-- A\n");
  dir.write("b", "first of b\n%\nlast of b");
  Finished a = door_in(dir, {"--from-fortune", "a"});
  Finished b = door_in(dir, {"--from-fortune", "b"});
  ASSERT_EQ(a.exit_code, 0);
  ASSERT_EQ(b.exit_code, 0);
  dir.write("joined.q", a.out + b.out);
  Finished check = door_in(dir, {"--check", "joined.q"});
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_NE(check.out.find("joined.q: 5 quotes;"), std::string::npos) << check.out;
  Finished both = door_in(dir, {"--from-fortune", "a", "b"});
  EXPECT_EQ(both.exit_code, 0);
  EXPECT_EQ(both.out, a.out + b.out);
  EXPECT_EQ(both.err,
            "quote-door: a: 3 entries written as quotes; 0 notes\n"
            "quote-door: b: 2 entries written as quotes; 0 notes\n"
            "quote-door: in all, 5 entries written as quotes from 2 fortune files\n");
}

// Memory stays bounded whatever the input's size: a file twice the
// address-space limit of the run converts whole, and one line of it without
// an end takes no more.
TEST(Fortune, StreamsWithBoundedMemory) {
  if (sysop_support::UnderAddressSanitizer)
    GTEST_SKIP() << "address-space limits cannot work under AddressSanitizer";
  if (testing_support::under_emulator())
    GTEST_SKIP() << "qemu-user does not apply an address-space limit, which would bound itself too";
  constexpr rlim_t Limit = 16 << 20;
  TempDir dir;
  std::string entry = words_line(70) + "\n" + words_line(70) + "\n\t-- Someone\n%\n";
  auto entries = static_cast<size_t>(2 * Limit / entry.size() + 1);
  {
    std::ofstream big(dir.path() / "big", std::ios::binary);
    for (size_t i = 0; i < entries; ++i) big << entry;
    std::ofstream(dir.path() / "one-line", std::ios::binary) << std::string(2 * Limit, 'x');
  }
  for (const char *file : {"big", "one-line"}) {
    Finished run = testing_support::run_program(
        {.args = {"/bin/sh", "-c", "exec \"$0\" --from-fortune \"$1\" >/dev/null", QUOTE_DOOR_PATH,
                  file},
         .input_from_dev_null = true,
         .cwd = dir.path().string(),
         .limit = std::chrono::seconds(60),
         .rlimits = {{RLIMIT_AS, Limit}}});
    EXPECT_EQ(run.signal, 0) << file;
    EXPECT_EQ(run.exit_code, 0) << file << ": " << run.err;
    if (std::string(file) == "big")
      EXPECT_EQ(run.err, "quote-door: big: " + std::to_string(entries) +
                             " entries written as quotes; 0 notes\n");
    else
      EXPECT_EQ(run.err,
                "one-line:1: note: the entry holds more than 65536 bytes: what follows here, to "
                "the entry's end, is left out\nquote-door: one-line: 0 entries written as quotes; "
                "1 note\n");
  }
}

struct Entry {
  std::vector<std::string> words;
  size_t first_line, last_line;
};

// The fortune file's entries as fortune reads them, "%" lines between them,
// each as its words: runs of bytes other than spaces, tabs and line ends.
std::vector<Entry> fortune_entries(const std::string &file) {
  std::vector<Entry> entries(1);
  size_t number = 0;
  size_t start = 0;
  while (start < file.size()) {
    size_t end = std::min(file.find('\n', start), file.size());
    std::string line = file.substr(start, end - start);
    start = end + 1;
    ++number;
    if (entries.back().words.empty()) entries.back().first_line = number;
    if (line == "%" || line == "%\r") {
      entries.push_back({});
      continue;
    }
    entries.back().last_line = number;
    size_t at = 0;
    while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos) {
      size_t word_end = std::min(line.find_first_of(" \t\r", at), line.size());
      entries.back().words.push_back(line.substr(at, word_end - at));
      at = word_end;
    }
  }
  std::erase_if(entries, [](const Entry &entry) { return entry.words.empty(); });
  return entries;
}

// A dash the converter lengthened so as not to start the attribution early
// counts as the same word.
std::vector<std::string> dashes_as_two(std::vector<std::string> words) {
  for (std::string &word : words)
    if (word == "---") word = "--";
  return words;
}

// The words a listed quote shows; a tab, which the converter writes after a
// lone "*", separates words as fortune's whitespace does.
std::vector<std::string> words_of(const std::string &text) {
  std::vector<std::string> words;
  size_t start = 0;
  while ((start = text.find_first_not_of(" \t\n", start)) != std::string::npos) {
    size_t end = std::min(text.find_first_of(" \t\n", start), text.size());
    words.push_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

// Each listed quote holds its entry's words: all of them, or, where the
// converter noted the entry too long for a quote, the words of the lines that
// fit, in order.
void expect_round_trip(const std::string &fortunes_path) {
  std::ifstream in(fortunes_path, std::ios::binary);
  std::string fortunes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<Entry> entries = fortune_entries(fortunes);
  TempDir dir;
  Finished converted = door_in(dir, {"--from-fortune", fortunes_path});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  dir.write("q.txt", converted.out);
  Finished listed = door_in(dir, {"--list", "q.txt", "--color=never"});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;

  std::vector<std::string> blocks;
  for (size_t at = 0; (at = listed.out.find("--- quote ", at)) != std::string::npos;) {
    size_t start = listed.out.find('\n', at) + 1;
    at = listed.out.find("--- quote ", start);
    blocks.push_back(listed.out.substr(start, at == std::string::npos ? at : at - start));
  }
  ASSERT_EQ(blocks.size(), entries.size()) << fortunes_path;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::vector<std::string> expected = dashes_as_two(entries[i].words);
    std::vector<std::string> shown = dashes_as_two(words_of(blocks[i]));
    bool too_long = false;
    for (size_t line = entries[i].first_line; line <= entries[i].last_line; ++line)
      too_long |= converted.err.find(fortunes_path + ":" + std::to_string(line) +
                                     ": note: the entry is too long") != std::string::npos;
    if (!too_long) {
      EXPECT_EQ(shown, expected) << fortunes_path << " entry " << i;
      continue;
    }
    EXPECT_LT(shown.size(), expected.size()) << fortunes_path << " entry " << i;
    auto next = expected.begin();
    for (const std::string &word : shown) next = std::find(next, expected.end(), word);
    EXPECT_NE(next, expected.end()) << fortunes_path << " entry " << i << ": words out of order";
  }
}

TEST(FortuneRoundTrip, ThroughListWordForWord) {
  TempDir dir;
  std::string fortunes = dir.write(
      "f",
      "First -- with a dash\n\tand an indent\n\t\t-- A. Writer\n%\n*\n%\nLine one\n\nLine "
      "two\n%\n" +
          words_line(700) + "\n%\n" + std::string(200, 'x') + "\n" + words_line(1100) + "\n");
  expect_round_trip(fortunes);
}

TEST(FortuneRoundTrip, FortuneModsOwnDataFiles) {
  const std::filesystem::path folder = "/usr/share/games/fortunes";
  const char *files[] = {"fortunes", "literature", "riddles"};
  if (!std::filesystem::exists(folder / files[0])) {
    // CI installs fortune-mod's data; there the test must not pass without it.
    if (std::getenv("CI")) FAIL() << "fortunes-min is not installed";
    GTEST_SKIP() << "fortunes-min is not installed (apt-get install fortunes-min)";
  }
  for (const char *file : files) expect_round_trip((folder / file).string());
}

}  // namespace
