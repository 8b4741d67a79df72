// SPDX-License-Identifier: MIT
// The text the quote reader leaves in QuoteBuffer, read directly: the plug-in's
// code is linked into this test, and the recording host runs it in place.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/host_calls.h"
#include "quotes/random_quote.h"
#include "tests/test_support.h"

namespace {

std::string line(size_t n, char c) { return std::string(n, c) + "\n"; }

class QuoteBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host.adopt(&bbs_plugin_header, error)) << error;
    host.fix_random(0);
  }

  // Runs the plug-in on the file and returns what it left in QuoteBuffer.
  std::string buffer_after(std::string_view file, int32_t random = 0) {
    std::string path = dir.write("quotes.txt", file);
    host.fix_random(random);
    host.run({"QUOTE", "L", path});
    return QuoteBuffer;
  }

  recording::RecordingHost host;
  testing_support::TempDir dir;
};

TEST_F(QuoteBufferTest, LinesAreJoinedBySingleSpaces) {
  struct Case {
    const char *file;
    int32_t random;
    const char *text;
  } cases[] = {
      {"one\ntwo\n", 0, "one two"},
      {"one\n\n\ntwo\n", 0, "one two"},       // empty lines vanish
      {"one\n   \ntwo\n", 0, "one     two"},  // a line of spaces is text
      {"a\n*\n   \n*\nb\n", 1, "   "},
      {"  lead\ntrail  \n", 0, "  lead trail  "},  // the display, not the reader, drops spaces
      {"one\n*\ntwo\nthree\n", 1, "two three"},
      {"one\n*\ntwo\n*\n*\n", 1, "two"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(buffer_after(c.file, c.random), c.text) << c.file;
  }
}

// A line joins only while the held text, the line and 2 stay under 1200;
// a line that does not fit is left out whole and later ones still join.
TEST_F(QuoteBufferTest, LinesThatDoNotFitAreLeftOutWhole) {
  std::string held = line(299, 'a') + line(299, 'b') + line(299, 'c');  // 899 characters joined
  std::string joined =
      std::string(299, 'a') + " " + std::string(299, 'b') + " " + std::string(299, 'c');
  struct Case {
    const char *what;
    std::string file;
    std::string text;
  } cases[] = {
      {"298 characters fit", held + line(298, 'd'), joined + " " + std::string(298, 'd')},
      {"299 characters do not", held + line(299, 'd'), joined},
      {"a shorter later line still joins", held + line(299, 'd') + "e\n", joined + " e"},
      {"only lines that fit, in order",
       held + line(299, 'd') + line(200, 'f') + line(100, 'g') + "h\n",
       joined + " " + std::string(200, 'f') + " h"},
  };
  for (const auto &c : cases) {
    std::string text = buffer_after(c.file);
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_LT(text.size(), static_cast<size_t>(QuoteBufferSize)) << c.what;
  }
}

TEST_F(QuoteBufferTest, UnchangedWhenThereIsNoQuote) {
  for (const char *file : {"", "*\n*\n", "\n\n"}) {
    std::strcpy(QuoteBuffer, "kept");
    EXPECT_EQ(buffer_after(file), "kept") << "file \"" << file << "\"";
  }
  std::strcpy(QuoteBuffer, "kept");
  host.run({"QUOTE", "L", "/nonexistent/quotes"});
  EXPECT_STREQ(QuoteBuffer, "kept");
}

TEST_F(QuoteBufferTest, OneQuoteIsAlwaysChosen) {
  for (int32_t random : {0, 1, 2, 12345, 2147483647}) {
    EXPECT_EQ(buffer_after("*\nthe only one\n*\n", random), "the only one") << random;
  }
}

}  // namespace
