// SPDX-License-Identifier: MIT
// The filters of --match, --ignore-case, --short and --long on a quote's
// text, their count of a file, and the host's choice among the quotes that
// pass.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/quote_choice.h"
#include "quote_format/quote_filter.h"
#include "quote_format/quote_reading.h"
#include "runtime/system.h"
#include "tests/test_support.h"

namespace {

using door::FilterSettings;
using door::QuoteFilter;

TEST(QuoteFilter, PassesTheQuotesThatMatchAndFitTheLength) {
  const std::string Text = "Measure twice, cut once. -- A Carpenter";  // 39 bytes
  struct Row {
    const char *what;
    FilterSettings settings;
    std::string text;
    bool passes;
  } rows[] = {
      {"a word", {.match = "twice"}, Text, true},
      {"across the space that joins two lines", {.match = "twice, cut"}, Text, true},
      {"in the attribution", {.match = "-- A Carp"}, Text, true},
      {"an anchor at the attribution's end", {.match = "Carpenter$"}, Text, true},
      {"a word not there", {.match = "thrice"}, Text, false},
      {"an ASCII letter in another case", {.match = "carpenter"}, Text, false},
      {"an ASCII letter folded", {.match = "carpenter", .ignore_case = true}, Text, true},
      {"a class folded too", {.match = "^m[e]asure", .ignore_case = true}, Text, true},
      // Code page 437: 0x82 is e acute, 0x90 E acute; no folding joins them.
      {"a code page 437 byte", {.match = "caf\x82"}, "caf\x82", true},
      {"its capital not folded", {.match = "caf\x82", .ignore_case = true}, "CAF\x90", false},
      {"a byte past ASCII matches itself alone",
       {.match = "\x82", .ignore_case = true},
       "\x90\x83\x8a",
       false},
      {"a dot takes a byte past ASCII", {.match = "^caf.$"}, "caf\x82", true},
      // A pattern in UTF-8, as a terminal types it, is read as code page 437.
      {"UTF-8 e acute is byte 0x82", {.match = "caf\u00e9"}, "caf\x82", true},
      {"UTF-8 box drawing is its byte",
       {.match = "\u2500\u2591"},
       "a\xc4\xb0"
       "b",
       true},
      {"a stand-in is taken literally", {.match = "wait\u2026"}, "wait...", true},
      {"a stand-in's dots are no wildcards", {.match = "wait\u2026"}, "waitabc", false},
      {"a curly quote stands for a straight one", {.match = "\u201chi"}, "say \"hi", true},
      {"short: exactly N bytes", {.at_most = 39}, Text, true},
      {"short: one byte over", {.at_most = 38}, Text, false},
      {"long: exactly N bytes is not long", {.more_than = 39}, Text, false},
      {"long: one byte more", {.more_than = 38}, Text, true},
      {"a match that is too long", {.match = "twice", .at_most = 20}, Text, false},
      {"short and long together: a band", {.at_most = 40, .more_than = 30}, Text, true},
  };
  for (const Row &row : rows) {
    QuoteFilter filter;
    std::string error;
    ASSERT_TRUE(filter.set(row.settings, error)) << row.what << ": " << error;
    EXPECT_TRUE(filter.on()) << row.what;
    EXPECT_EQ(filter.passes(row.text), row.passes) << row.what;
  }
}

// --ignore-case folds A-Z with a-z and nothing else, whatever the locale
// would do with code page 437's letters: each byte's pattern against each
// byte's text.
TEST(QuoteFilter, IgnoringCaseFoldsTheAsciiLettersAlone) {
  auto fold = [](int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  std::vector<int> mismatched;
  for (int p = 1; p < 256; ++p) {
    // No letter is special within brackets: those that are are left out.
    if (std::string_view("[]^-\\").find(static_cast<char>(p)) != std::string_view::npos) continue;
    QuoteFilter filter;
    std::string error;
    std::string pattern = std::string("^[") + static_cast<char>(p) + "]$";
    ASSERT_TRUE(filter.set({.match = pattern, .ignore_case = true}, error)) << p << ": " << error;
    for (int t = 1; t < 256; ++t)
      if (filter.passes(std::string(1, static_cast<char>(t))) != (fold(p) == fold(t)))
        mismatched.push_back(p * 256 + t);
  }
  ASSERT_TRUE(mismatched.empty()) << mismatched.size() << " pairs, the first pattern byte "
                                  << mismatched.front() / 256 << " on text byte "
                                  << mismatched.front() % 256;
}

TEST(QuoteFilter, APatternThatDoesNotCompileGivesTheLibrarysReason) {
  for (const char *pattern : {"a(", "[z-a]", "*x{"}) {
    QuoteFilter filter;
    std::string error;
    EXPECT_FALSE(filter.set({.match = pattern}, error)) << pattern;
    EXPECT_FALSE(error.empty()) << pattern;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(QuoteFilter, NoSettingIsNoFilter) {
  QuoteFilter filter;
  std::string error;
  ASSERT_TRUE(filter.set({}, error));
  EXPECT_FALSE(filter.on());
  EXPECT_TRUE(filter.passes("anything"));
  ASSERT_TRUE(filter.set({"x(y|z)", true, 10, 2}, error));
  EXPECT_EQ(filter.described(), "--match 'x(y|z)' --ignore-case --short=10 --long=2");
}

// The joiner keeps the text the plug-in would: lines joined by single spaces,
// a line left out whole that would not leave room for the NUL.
TEST(QuoteJoiner, JoinsAsTheSysopToolsReadingDoes) {
  const std::string A(290, 'a');
  // Four lines of a's hold 1,163 bytes: the b's do not fit, the c's and the
  // spaces do.
  std::string file = "\n*\nfirst\n\nsecond -- A\r\n*\n*\n" + A + "\n" + A + "\n" + A + "\n" + A +
                     "\n" + std::string(100, 'b') + "\n" + std::string(30, 'c') + "\n   \n* \nlast";
  quote_reading::PieceReader reader(file);
  quote_reading::PieceReader again(file);
  quote_reading::QuoteAssembler assembled;
  quote_reading::QuoteJoiner joined;
  quote_reading::Piece piece;
  std::vector<std::string> texts, expected;
  while (reader.next(piece))
    if (joined.take(piece.kind, piece.text)) texts.push_back(joined.text());
  if (joined.finish()) texts.push_back(joined.text());
  while (again.next(piece))
    if (assembled.take(piece)) expected.push_back(assembled.quote().text);
  if (assembled.finish()) expected.push_back(assembled.quote().text);
  EXPECT_EQ(texts, expected);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "first second -- A");
  EXPECT_EQ(texts[1], A + " " + A + " " + A + " " + A + " " + std::string(30, 'c') + "    ");
  EXPECT_EQ(joined.count(), assembled.count());
}

TEST(QuoteFilter, CountsTheQuotesOfAFileThatPass) {
  testing_support::TempDir dir;
  // The b's are left out for want of room: a match there is no match.
  std::string path = dir.write("q.txt", "Alpha\n*\nBeta\nAlpha\n*\n" + std::string(1100, 'x') +
                                            "\n" + std::string(150, 'b') + "\n*\nGamma\n");
  struct Row {
    const char *pattern;
    size_t passing;
  } rows[] = {{"Alpha", 2}, {"Beta Alpha", 1}, {"bbb", 0}, {"x", 1}, {"^G", 1}};
  for (const Row &row : rows) {
    QuoteFilter filter;
    std::string error;
    ASSERT_TRUE(filter.set({.match = row.pattern}, error));
    size_t size = 0;
    int fd = runtime::system::open_regular_file(path, size);
    ASSERT_GE(fd, 0);
    int read_error = -1;
    EXPECT_EQ(door::count_passing(fd, runtime::FileCharset::Cp437, filter, read_error), row.passing)
        << row.pattern;
    EXPECT_EQ(read_error, 0);
    runtime::system::close_file(fd);
  }
}

// The choice's draws of one set of quotes, over seeds 0 to draws - 1.
std::map<size_t, int> draws_of(const std::vector<bool> &qualify, int draws) {
  std::map<size_t, int> seen;
  for (int seed = 0; seed < draws; ++seed) {
    door::ChoiceWays ways;
    ways.random_seed = static_cast<uint64_t>(seed);
    door::QuoteChoice choice(ways);
    for (bool qualifies : qualify) choice.take(qualifies);
    std::optional<size_t> chosen = choice.chosen();
    seen[chosen ? *chosen : SIZE_MAX]++;
  }
  return seen;
}

// A statistical check with fixed seeds: each qualifying quote drawn about as
// often as any other, wherever it stands, and no other ever.
TEST(QuoteChoice, DrawsEachQualifyingQuoteAsOften) {
  const std::vector<bool> Qualify = {false, true, false, false, true, true, false, true};
  const int Draws = 40000;
  std::map<size_t, int> seen = draws_of(Qualify, Draws);
  ASSERT_EQ(seen.size(), 4u);
  for (size_t quote : {1u, 4u, 5u, 7u}) {
    // 10,000 expected, with a standard deviation of some 87.
    EXPECT_GT(seen[quote], 9500) << quote;
    EXPECT_LT(seen[quote], 10500) << quote;
  }
  EXPECT_EQ(draws_of({false, false}, 10), (std::map<size_t, int>{{SIZE_MAX, 10}}));
  EXPECT_EQ(draws_of({false, true}, 10), (std::map<size_t, int>{{1, 10}}));
}

TEST(QuoteChoice, APickShowsTheFirstQualifyingQuoteFromItOn) {
  const std::vector<bool> Qualify = {false, true, false, false, true, false};
  struct Row {
    int32_t pick;
    std::optional<size_t> chosen;
  } rows[] = {{0, 1}, {1, 1}, {2, 4}, {4, 4}, {5, 1}, {6, 1}, {INT32_MAX, 1}};
  for (const Row &row : rows) {
    door::ChoiceWays ways;
    ways.pick = row.pick;
    door::QuoteChoice choice(ways);
    for (bool qualifies : Qualify) choice.take(qualifies);
    EXPECT_EQ(choice.chosen(), row.chosen) << row.pick;
    EXPECT_EQ(choice.counted(), Qualify.size());
    EXPECT_EQ(choice.qualifying(), 2u);
  }
  door::ChoiceWays three;
  three.pick = 3;
  door::QuoteChoice none(three);
  none.take(false);
  EXPECT_EQ(none.chosen(), std::nullopt);
}

}  // namespace
