// SPDX-License-Identifier: MIT
// quote-door --from-fortune: fortune entries as quotes, each line the quote
// format would read otherwise noted, and the round trip through --list, also
// on fortune-mod's own data files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/sysop_support.h"

namespace {

using sysop_support::door_in;
using sysop_support::words_line;
using testing_support::Finished;
using testing_support::TempDir;

struct Case {
  const char *name;
  std::string fortunes;
  std::string quotes;  // standard output
  std::string notes;   // standard error, the summary line aside
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

const Case Cases[] = {
    {"AttributionAndEntries",
     "Some text\nmore text\n\t\t-- Mark Twain, \"Pudd'nhead\n\t\tWilson's Calendar\"\n%\nTwo\n%\n",
     "Some text\nmore text\n-- Mark Twain, \"Pudd'nhead\nWilson's Calendar\"\n*\nTwo\n", ""},
    {"TabsAndCrLf", "a\tb\r\n\t  c\r\n%\r\nd\r\n", "a b\nc\n*\nd\n", ""},
    {"EmptyEntriesLeaveNoQuote", "%\n%\na\n%\n \n%\n", "a\n", ""},
    {"LoneStarJoinsTheLineBefore", "Look up:\n   *\nstars\n", "Look up: *\nstars\n",
     "f:2: note: a lone \"*\" would end the quote: joined to the line before\n"},
    {"LoneStarFirstJoinsTheLineAfter", "*\nfirst\n", "* first\n",
     "f:1: note: a lone \"*\" would end the quote: joined to the line after\n"},
    {"LoneStarAlone", "*\n", "*\t\n",
     "f:1: note: a lone \"*\" would end the quote: written as \"*\" and a tab\n"},
    {"EmptyLinesBetweenParagraphs", "one\n\ntwo\n\n\nthree\n\n\t-- X\n", "one\ntwo\nthree\n-- X\n",
     "f:2: note: empty line dropped: a quote's lines are joined into one paragraph (4 in this "
     "entry)\n"},
    {"DashesBeforeTheAttribution", "Wait -- what?\nno --\nmore\n\t-- Someone\n",
     "Wait --- what?\nno ---\nmore\n-- Someone\n",
     "f:1: note: \" -- \" inside the text would start the attribution early: written as "
     "\"---\"\n"
     "f:2: note: \" -- \" inside the text would start the attribution early: written as "
     "\"---\"\n"},
    {"LongLineSplitBetweenWords", words_line(400) + "\n",
     words_line(400).substr(0, 296) + "\n" + words_line(400).substr(297) + "\n",
     "f:1: note: a line of 400 bytes written as 2 lines, split between words\n"},
    {"LongWordCut", std::string(310, 'w') + "\n",
     std::string(299, 'w') + "\n" + std::string(11, 'w') + "\n",
     "f:1: note: a line of 310 bytes written as 2 lines, a word longer than 299 bytes cut, "
     "which shows a space in it\n"},
    {"ControlCharacter", "_\bu_\bn_\bd_\be_\br\n", "_\bu_\bn_\bd_\be_\br\n",
     "f:1: note: the control character BS (8) is copied as it is\n"},
};

class FortuneTest : public ::testing::TestWithParam<Case> {};

TEST_P(FortuneTest, WritesTheClosestFaithfulQuoteFile) {
  const Case &c = GetParam();
  TempDir dir;
  dir.write("f", c.fortunes);
  Finished run = door_in(dir, {"--from-fortune", "f"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, c.quotes);
  size_t summary = run.err.rfind("quote-door: f: ");
  ASSERT_NE(summary, std::string::npos) << run.err;
  EXPECT_EQ(run.err.substr(0, summary), c.notes);
}

std::string case_name(const ::testing::TestParamInfo<Case> &row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, FortuneTest, ::testing::ValuesIn(Cases), case_name);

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
