// SPDX-License-Identifier: MIT
// Several quote files: their names with fortune's percentages, their shares
// of the draws, and many draws, from seeds fixed here, of the file the host
// hands the plug-in and of the quote the plug-in then draws in it.
#include "door/quote_draw.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "door/options.h"
#include "door/read_plan.h"
#include "quote_format/quote_reading.h"
#include "runtime/runtime.h"
#include "tests/test_support.h"

namespace {

using door::QuoteSource;
using testing_support::TempDir;

// The bound of a chi-square statistic that a fair draw passes but once in
// a thousand, by its degrees of freedom.
double chi_square_bound(int degrees) {
  static const std::map<int, double> Bounds = {{3, 16.266}, {8, 26.124}};
  return Bounds.at(degrees);
}

// The quote files of a run of these --file sources, opened as the run opens them.
door::ReadPlan opened(const std::vector<QuoteSource> &sources) {
  door::Options options;
  options.files = sources;
  door::ReadPlan plan = door::plan_reads(options, "", "", "");
  door::open_quote_files(plan);
  return plan;
}

door::QuoteDraw count_for_draw(const std::vector<QuoteSource> &sources) {
  return door::count_for_draw(opened(sources).quote_files);
}

double chi_square(const std::vector<long> &seen, const std::vector<double> &expected) {
  double sum = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    double gap = static_cast<double>(seen[i]) - expected[i];
    sum += gap * gap / expected[i];
  }
  return sum;
}

// A quote file of count quotes, whose words name the file and the quote: "b1", "b2"...
std::string quotes_named(const std::string &name, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += name + std::to_string(i) + "\n*\n";
  return text;
}

TEST(QuoteSource, PathsAndPercentagesAsFortuneWritesThem) {
  struct Row {
    const char *given;
    QuoteSource source;
    std::string error;
  } rows[] = {
      {"q.txt", {"q.txt", std::nullopt}, ""},
      {"30%:q.txt", {"q.txt", 30}, ""},
      {"100%:/srv/q", {"/srv/q", 100}, ""},
      {"1%:a%:b", {"a%:b", 1}, ""},
      // A path of its own when no percentage is meant.
      {"./30%:q.txt", {"./30%:q.txt", std::nullopt}, ""},
      {"x30%:q.txt", {"x30%:q.txt", std::nullopt}, ""},
      {"%:q.txt", {"%:q.txt", std::nullopt}, ""},
      {"0%:q.txt", {}, "a percentage from 1 to 100, not 0%"},
      {"101%:q.txt", {}, "a percentage from 1 to 100, not 101%"},
      {"99999999999%:q.txt", {}, "a percentage from 1 to 100, not 99999999999%"},
      // A percentage meant but malformed is refused, not taken as a file name.
      {"-5%:q.txt",
       {},
       "a percentage from 1 to 100, not -5% (a whole number; a file whose "
       "name starts so is ./-5%:q.txt)"},
      {"+5%:q.txt",
       {},
       "a percentage from 1 to 100, not +5% (a whole number; a file whose "
       "name starts so is ./+5%:q.txt)"},
      {"1e9%:q.txt",
       {},
       "a percentage from 1 to 100, not 1e9% (a whole number; a file whose "
       "name starts so is ./1e9%:q.txt)"},
      {"99.5%:q.txt",
       {},
       "a percentage from 1 to 100, not 99.5% (a whole number; a file whose "
       "name starts so is ./99.5%:q.txt)"},
      {".5%:q.txt",
       {},
       "a percentage from 1 to 100, not .5% (a whole number; a file whose "
       "name starts so is ./.5%:q.txt)"},
      {" 5%:q.txt",
       {},
       "a percentage from 1 to 100, not  5% (a whole number; a file whose "
       "name starts so is ./ 5%:q.txt)"},
      {"\t5%:q.txt",
       {},
       "a percentage from 1 to 100, not \t5% (a whole number; a file whose "
       "name starts so is ./\t5%:q.txt)"},
      {"0x10%:q.txt",
       {},
       "a percentage from 1 to 100, not 0x10% (a whole number; a file whose "
       "name starts so is ./0x10%:q.txt)"},
      {"5 %:q.txt",
       {},
       "a percentage from 1 to 100, not 5 % (a whole number; a file whose "
       "name starts so is ./5 %:q.txt)"},
      // A folder before the "%:", or a letter first, is a path.
      {"./-5%:q.txt", {"./-5%:q.txt", std::nullopt}, ""},
      {"2024/5%:q.txt", {"2024/5%:q.txt", std::nullopt}, ""},
      {"C:\\q\\5%:x", {"C:\\q\\5%:x", std::nullopt}, ""},
      {"1\\5%:x", {"1\\5%:x", std::nullopt}, ""},
      {"30%:", {}, "no quote file named"},
      {"", {}, "no quote file named"},
  };
  for (const Row &row : rows) {
    QuoteSource source;
    std::string error;
    EXPECT_EQ(door::parse_quote_source(row.given, source, error), row.error.empty()) << row.given;
    EXPECT_EQ(error, row.error) << row.given;
    if (row.error.empty()) {
      EXPECT_EQ(source, row.source) << row.given;
    }
  }
}

TEST(QuoteSource, PercentagesAddUpTo100AtMost) {
  struct Row {
    std::vector<QuoteSource> sources;
    std::string error;
  } rows[] = {
      {{}, ""},
      {{{"a", std::nullopt}, {"b", std::nullopt}}, ""},
      {{{"a", 60}, {"b", 40}, {"c", std::nullopt}}, ""},
      {{{"a", 60}, {"b", 41}},
       "the quote files' percentages add up to 101% (60% + 41%), over 100%"},
      {{{"a", 100}, {"b", std::nullopt}, {"c", 100}},
       "the quote files' percentages add up to 200% (100% + 100%), over 100%"},
  };
  for (const Row &row : rows) {
    std::string error;
    EXPECT_EQ(door::percentages_fit(row.sources, error), row.error.empty()) << row.error;
    EXPECT_EQ(error, row.error);
  }
}

// The host's count for the draw keeps to the plug-in's reading, which the
// hosts' reading of each quote follows: pieces of 299 bytes, separators, CR and NUL.
TEST(QuoteDraw, CountsAsTheQuoteFileIsRead) {
  TempDir dir;
  std::mt19937 random(20261220);
  const std::string pieces[] = {"*",
                                " * ",
                                "**",
                                " ",
                                "\n",
                                "\r\n",
                                std::string(1, '\0'),
                                "\t*",
                                "a quote",
                                "* x",
                                std::string(298, 'w'),
                                std::string(299, 'w'),
                                "\n*\n"};
  for (int file = 0; file < 2000; ++file) {
    std::string text;
    int parts = static_cast<int>(random() % 40);
    for (int i = 0; i < parts; ++i) text += pieces[random() % std::size(pieces)];
    quote_reading::PieceReader reader{std::string_view(text)};
    quote_reading::QuoteAssembler quotes;
    quote_reading::Piece piece;
    while (reader.next(piece)) quotes.take(piece);
    quotes.finish();
    // In chunks cut anywhere, as reads of the file may cut it.
    quote_reading::ChunkCounter counter;
    for (size_t at = 0; at < text.size();) {
      size_t chunk = std::min<size_t>(1 + random() % 700, text.size() - at);
      counter.take(text.data() + at, chunk);
      at += chunk;
    }
    EXPECT_EQ(counter.finish(), quotes.count()) << testing::PrintToString(text);
    if (file % 100 == 0) {
      int fd = open(dir.write("q.txt", text).c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      int read_error = -1;
      EXPECT_EQ(quote_reading::count_quotes(fd, runtime::FileCharset::Cp437, read_error),
                quotes.count());
      EXPECT_EQ(read_error, 0);
      close(fd);
    }
  }
}

TEST(QuoteDraw, SharesOfTheDraws) {
  const std::optional<int> none;
  struct Row {
    const char *what;
    std::vector<std::optional<int>> percents;
    std::vector<uint64_t> quotes;
    std::vector<uint64_t> weights;
  } rows[] = {
      {"no percentages: by quotes", {none, none, none}, {2, 3, 4}, {200, 300, 400}},
      {"the rest shared by quotes", {20, none, none}, {1, 3, 1}, {80, 240, 80}},
      {"every file weighted, under 100 in all", {20, 30}, {5, 1}, {20, 30}},
      {"an empty file takes no share", {50, none, none}, {0, 2, 2}, {0, 100, 100}},
      {"an empty unweighted file", {50, none}, {3, 0}, {50, 0}},
      {"nothing left for the unweighted: they never come", {100, none}, {1, 5}, {500, 0}},
      {"and if they alone hold quotes, by quotes", {100, none, none}, {0, 1, 3}, {0, 1, 3}},
      {"none holds a quote", {none, 30}, {0, 0}, {0, 0}},
  };
  for (const Row &row : rows) {
    std::vector<QuoteSource> sources;
    for (std::optional<int> percent : row.percents) sources.push_back({"q", percent});
    EXPECT_EQ(door::draw_weights(sources, row.quotes), row.weights) << row.what;
  }
}

TEST(QuoteDraw, WeightedChoiceCoversEachShareExactly) {
  const std::vector<uint64_t> weights = {1, 0, 2, 1};
  struct Row {
    uint64_t random;
    size_t file;
  } rows[] = {{0, 0}, {1, 2}, {2, 2}, {3, 3}, {4, 0}, {UINT64_MAX, 3}};
  for (const Row &row : rows) EXPECT_EQ(door::weighted_choice(weights, row.random), row.file);
}

TEST(QuoteDraw, FilesLeftOutAreNamedWithTheReason) {
  TempDir dir;
  std::string a = dir.write("a.txt", quotes_named("a", 2));
  std::string empty = dir.write("empty.txt", "*\n\n*\n");
  std::string link = (dir.path() / "link.txt").string();
  std::filesystem::create_symlink(a, link);
  std::string missing = (dir.path() / "missing.txt").string();
  std::string folder = dir.path().string();
  door::QuoteDraw draw = count_for_draw({{a, std::nullopt},
                                         {empty, std::nullopt},
                                         {missing, 40},
                                         {link, 10},
                                         {folder, std::nullopt}});
  EXPECT_EQ(draw.weights, (std::vector<uint64_t>{100, 0, 0, 0, 0}));
  EXPECT_TRUE(draw.any());
  EXPECT_EQ(draw.notes, (std::vector<std::string>{
                            empty + ": no quote in it; left out of the draw",
                            missing + ": not found; left out of the draw",
                            link + ": the same file as " + a + ", which is read once",
                            folder + ": a folder; left out of the draw",
                        }));
  EXPECT_FALSE(count_for_draw({{missing, std::nullopt}, {empty, std::nullopt}}).any());
}

// What is counted is the file opened before the run was confined, which the
// plug-in is then served: a quote file put in place afterwards, as a sysop
// does with mv, is not read until the next run.
TEST(QuoteDraw, TheFileCountedIsTheFileOpened) {
  TempDir dir;
  std::string a = dir.write("a.txt", quotes_named("a", 2));
  std::string b = dir.write("b.txt", quotes_named("b", 3));
  door::ReadPlan plan = opened({{a, std::nullopt}, {b, std::nullopt}});
  std::filesystem::rename(dir.write("new.txt", quotes_named("n", 7)), a);
  std::filesystem::remove(b);
  door::QuoteDraw draw = door::count_for_draw(plan.quote_files);
  EXPECT_EQ(draw.weights, (std::vector<uint64_t>{200, 300}));
  EXPECT_TRUE(draw.notes.empty()) << draw.notes.front();
  // Counted twice, from the same descriptors: each count reads its file whole.
  EXPECT_EQ(door::count_for_draw(plan.quote_files).weights, draw.weights);
}

// The host draws the file by its count, the plug-in a quote in it: over many
// runs each quote of every file comes, and each as often as any other.
TEST(QuoteDraw, EveryQuoteOfThreeFilesAsLikely) {
  TempDir dir;
  std::vector<QuoteSource> sources = {{dir.write("a.txt", quotes_named("a", 2)), std::nullopt},
                                      {dir.write("b.txt", quotes_named("b", 3)), std::nullopt},
                                      {dir.write("c.txt", quotes_named("c", 4)), std::nullopt}};
  door::QuoteDraw draw = count_for_draw(sources);
  ASSERT_EQ(draw.weights, (std::vector<uint64_t>{200, 300, 400}));
  recording::RecordingHost host;
  std::string error;
  ASSERT_TRUE(host.load(QUOTE_PLUGIN_PATH, error)) << error;
  const std::vector<std::string> quotes = {"a1", "a2", "b1", "b2", "b3", "c1", "c2", "c3", "c4"};
  const int runs = 900 * 9;
  for (uint64_t seed : {1u, 20261220u, 4294967295u}) {
    runtime::Generator random;
    random.seed(seed);
    std::map<std::string, long> shown;
    for (int run = 0; run < runs; ++run) {
      const std::string &file = sources[door::weighted_choice(draw.weights, random())].path;
      host.fix_random(static_cast<int32_t>(random() >> 33));
      host.clear();
      host.run({"quote-door", "ORVA", file});
      ++shown[testing_support::shown_words(host)];
    }
    std::vector<long> seen;
    for (const std::string &quote : quotes) seen.push_back(shown[quote]);
    EXPECT_EQ(shown.size(), quotes.size()) << "a run showed something else, seed " << seed;
    EXPECT_LT(chi_square(seen, std::vector<double>(quotes.size(), runs / 9.0)), chi_square_bound(8))
        << "seed " << seed;
  }
}

// fortune's percentages: each file its part, the rest by quotes.
TEST(QuoteDraw, PercentagesHonoured) {
  TempDir dir;
  std::vector<QuoteSource> sources = {{dir.write("a.txt", quotes_named("a", 1)), 20},
                                      {dir.write("b.txt", quotes_named("b", 5)), 50},
                                      {dir.write("c.txt", quotes_named("c", 3)), std::nullopt},
                                      {dir.write("d.txt", quotes_named("d", 1)), std::nullopt}};
  door::QuoteDraw draw = count_for_draw(sources);
  const std::vector<double> parts = {0.2, 0.5, 0.3 * 3 / 4, 0.3 * 1 / 4};
  const int runs = 20000;
  for (uint64_t seed : {7u, 1234567u}) {
    runtime::Generator random;
    random.seed(seed);
    std::vector<long> seen(sources.size(), 0);
    for (int run = 0; run < runs; ++run) ++seen[door::weighted_choice(draw.weights, random())];
    std::vector<double> expected;
    for (double part : parts) expected.push_back(part * runs);
    EXPECT_LT(chi_square(seen, expected), chi_square_bound(3)) << "seed " << seed;
  }
}

}  // namespace
