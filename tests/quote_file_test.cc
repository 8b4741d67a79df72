// SPDX-License-Identifier: MIT
// The quote file as the caller sees it: which lines separate quotes, which
// quote a random value picks, and how the file is read and closed.
#include <string>

#include "tests/plugin_fixture.h"

namespace {

using recording::Event;
using testing_support::shown_words;

class QuoteFileTest : public PluginTest {};

TEST_F(QuoteFileTest, SeparatorLines) {
  // The line stands between "first" and "second"; random value 1 shows
  // "second" when it separates two quotes, and the whole file when it is
  // part of a single quote (1 mod 1 is 0).
  struct Case {
    const char *line;
    const char *shown;
  } cases[] = {
      {"*", "second"},
      {"   *", "second"},
      {"*   ", "second"},
      {"  *  ", "second"},
      {"*\r", "second"},  // line end CR LF
      {"**", "first ** second"},
      {"* *", "first * * second"},
      {"*a", "first *a second"},
      {"* a", "first * a second"},
      {"\t*", "first \t* second"},  // only the space counts as a space
      {"*\t", "first *\t second"},
      {"   ", "first second"},  // spaces alone are text, and vanish in the display
      // Runs of spaces about the eight characters that are looked at at once.
      {"      *", "second"},
      {"       *", "second"},
      {"        *", "second"},
      {"         *         ", "second"},
      {"*        ", "second"},
      {"       x", "first x second"},
      {"        x", "first x second"},
      {"      -- Anon", "first -- Anon second"},
      {"       ", "first second"},
      {"         ", "first second"},
      {"  \t*", "first \t* second"},
      {"    **", "first ** second"},
      {"    * *", "first * * second"},
      {"", "first second"},     // an empty line is ignored
      {"-", "first - second"},
  };
  for (const auto &c : cases) {
    host.clear();
    run_on(std::string("first\n") + c.line + "\nsecond\n", 1);
    EXPECT_EQ(shown_words(host), c.shown) << "line \"" << c.line << "\"";
  }
}

TEST_F(QuoteFileTest, RandomValuePicksQuoteByRemainder) {
  struct Case {
    const char *file;
    int32_t random;
    const char *shown;
  } cases[] = {
      {"one\n*\ntwo\n", 0, "one"},
      {"one\n*\ntwo\n", 1, "two"},  // the last quote needs no separator after it
      {"one\n*\ntwo\n", 2, "one"},
      {"one\n*\ntwo\n*\n", 1, "two"},
      {"*\n*\nonly\n*\n*\n", 0, "only"},  // leading and repeated separators make no quote
      {"*\n*\nonly\n*\n*\n", 7, "only"},
      {"a\n*\n\n*\nb\n*\nc\n", 2, "c"},  // an empty line between separators is no quote
      {"a\n*\n   \n*\nb\n", 2, "b"},     // a line of spaces is one
      {"one\n*\ntwo\n", 2147483647, "two"},
  };
  for (const auto &c : cases) {
    host.clear();
    run_on(c.file, c.random);
    EXPECT_EQ(shown_words(host), c.shown) << c.file << " random " << c.random;
  }
}

TEST_F(QuoteFileTest, LineEndsAndLineCuts) {
  std::string long_line(400, 'x');
  struct Case {
    std::string file;
    std::string shown;
  } cases[] = {
      {"one\r\ntwo\r\n*\r\nthree\r\n", "one two"},
      {"one\ntwo\n*\nthree\n", "one two"},
      {"one\ntwo", "one two"},  // no line end at the end of the file
      {"one\n\n\ntwo\n", "one two"},
      {long_line + "\n", std::string(299, 'x') + " " + std::string(101, 'x')},
      {std::string(299, 'y') + "\nz\n", std::string(299, 'y') + " z"},
      {std::string(299, 'y') + "\r\n*\nz\n", std::string(299, 'y')},
      {"kept\rcut\n", "kept"},
      {std::string("kept\0cut\n", 9), "kept"},
      {"one\rtwo\r*\rthree\r", "one"},  // CR alone ends no line: one line, cut at its first CR
  };
  for (const auto &c : cases) {
    host.clear();
    run_on(c.file, 0);
    EXPECT_EQ(shown_words(host), c.shown) << c.file;
  }
}

TEST_F(QuoteFileTest, FilesWithoutQuotesShowOnlyThePrompt) {
  for (const char *file : {"", "\n\n\n", "*\n", "*\n*\n  *  \n", "\r\n\r\n"}) {
    host.clear();
    run_on(file);
    EXPECT_EQ(shown(), testing_support::Stream().prompt().events) << "file \"" << file << "\"";
    EXPECT_EQ(testing_support::count(host, Event::Close), 1);
    EXPECT_TRUE(host.seeds().empty()) << "no draw without a quote";
  }
}

TEST_F(QuoteFileTest, EveryOpenedFileIsClosedOnce) {
  for (const char *file : {"", "*\n", "a\n", "a\n*\nb\n"}) {
    host.clear();
    run_on(file, 1);
    EXPECT_EQ(testing_support::count(host, Event::Open, 1), 1) << file;
    EXPECT_EQ(testing_support::count(host, Event::Close), 1) << file;
    EXPECT_EQ(host.open_files(), 0u) << file;
    EXPECT_EQ(host.stray_closes(), 0) << file;
  }
}

TEST_F(QuoteFileTest, SeededAfreshFromTheClockOnEveryDraw) {
  host.fix_time(0x12345678);
  run_on("a\n*\nb\n");
  host.fix_time(0x7fff0001);
  run_on("a\n*\nb\n");
  EXPECT_EQ(host.seeds(), (std::vector<uint16_t>{0x5678, 0x0001}));
}

TEST_F(QuoteFileTest, UnfixedGeneratorStillPicksAQuote) {
  std::string path = dir.write("q.txt", "a\n*\nb\n*\nc\n");
  recording::RecordingHost unfixed;
  std::string error;
  ASSERT_TRUE(unfixed.load(QUOTE_PLUGIN_PATH, error)) << error;
  unfixed.run({"QUOTE", "L", path});
  std::string words = shown_words(unfixed);
  EXPECT_TRUE(words == "a" || words == "b" || words == "c") << words;
}

// The file may change between the count and the collection; what shows is
// then the chosen quote of the file as it is read the second time, or none.
TEST_F(QuoteFileTest, FileChangedBetweenTheTwoReadings) {
  struct Case {
    const char *then;
    const char *shown;
  } cases[] = {
      {"x\n*\ny\n*\nz\n", "z"},
      {"x\n*\ny\n*\nz and more\n*\nw\n", "z and more"},
      {"x\n*\ny\n", ""},  // the chosen quote is gone: no other is shown in its place
      {"", ""},
  };
  for (const auto &c : cases) {
    host.clear();
    std::string path = dir.write("changing.txt", "a\n*\nb\n*\nc\n");
    host.on_rewind([&] { dir.write("changing.txt", c.then); });
    host.fix_random(2);
    host.run({"QUOTE", "L", path});
    EXPECT_EQ(shown_words(host), c.shown) << c.then;
    EXPECT_EQ(host.open_files(), 0u);
  }
}

// Counters wide enough for any file: 16-bit ones would wrap past 32,767.
TEST_F(QuoteFileTest, SeventyThousandQuotesAreAllReachable) {
  std::string file;
  for (int i = 0; i < 70000; ++i) file += "quote" + std::to_string(i) + "\n*\n";
  struct Case {
    int32_t random;
    const char *shown;
  } cases[] = {
      {0, "quote0"},
      {32767, "quote32767"},
      {32768, "quote32768"},
      {65535, "quote65535"},
      {69999, "quote69999"},
      {70000, "quote0"},
      {2147483647, "quote23647"},  // 2147483647 mod 70000
  };
  std::string path = dir.write("many.txt", file);
  for (const auto &c : cases) {
    host.clear();
    host.fix_random(c.random);
    host.run({"QUOTE", "L", path});
    EXPECT_EQ(shown_words(host), c.shown) << "random " << c.random;
  }
}

// next_random promises a non-negative value; one from a faulty host still
// picks a quote of the file.
TEST_F(QuoteFileTest, NegativeRandomStillPicksAQuote) {
  struct Case {
    int32_t random;
    const char *shown;
  } cases[] = {
      {-1, "c"}, {-3, "a"}, {-2147483647 - 1, "b"},  // -2147483648 mod 3 is -2, so the pick is 1
  };
  for (const auto &c : cases) {
    host.clear();
    run_on("a\n*\nb\n*\nc\n", c.random);
    EXPECT_EQ(shown_words(host), c.shown) << "random " << c.random;
  }
}

}  // namespace
