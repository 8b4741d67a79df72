// SPDX-License-Identifier: MIT
// quote-door on bad quote files, paths and labels: each run still ends with the prompt.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/door_bad_input.h"
#include "tests/program.h"
#include "tests/test_support.h"

namespace bad_input {

using namespace std::chrono_literals;
using namespace std::string_literals;
using recording::Prompt;
using recording::words_of;
using testing_support::Finished;

namespace {

// A path of exactly length characters to the file name in the current folder, padded with the
// slashes that a path may repeat.
std::string padded_path(size_t length, const std::string &name) {
  return "." + std::string(length - 1 - name.size(), '/') + name;
}

std::string seventy_thousand_quotes() {
  std::string file;
  file.reserve(70000 * 14);
  for (int i = 0; i < 70000; ++i) file += "quote " + std::to_string(i) + "\n*\n";
  return file;
}

// Bytes begin to begin + count of a long line of letters and digits in turn; its pieces of 299
// bytes each begin differently, so that a test can tell which of them showed.
std::string stretch(size_t begin, size_t count) {
  static const std::string Alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = Alphabet[(begin + i) % Alphabet.size()];
  return bytes;
}

// The same bytes on every run, so that a failure can be repeated.
std::string random_bytes(size_t size) {
  std::mt19937 generator(20261220);
  std::string bytes(size, '\0');
  for (char &byte : bytes) byte = static_cast<char>(generator() & 0xff);
  return bytes;
}

const Case Cases[] = {
    // Not regular files: the host refuses them, since the plug-in reads its file twice.
    {"Folder",
     [](const TempDir &dir) -> std::vector<std::string> {
       std::filesystem::create_directory(dir.path() / "folder");
       return {"L", "folder"};
     },
     PromptOnly, "folder: a folder"},

    // Contents no quote file should have.
    {"EmptyFile", file(""), PromptOnly, "q.txt: no quote in it"},
    // A NUL ends a line for the plug-in, so the line of NULs between the separators is no quote
    // and quote 1 is the one after it, cut at its NUL; 0xFF is text like any other byte.
    {"NulAndFfBytes", file("\xff\xfe\n*\n\0\0\0 ghost\n*\n\xff\0after\n"s, "1"), "\xff"},
    // The first quote must show however the rest of the file reads.
    {"RandomBytesAfterAQuote",
     file([] { return "Before the noise -- A header\n*\n" + random_bytes(256 * 1024); }),
     "Before the noise -- A header"},
    // What shows depends on the bytes; the run must still end as every run does.
    {"RandomBytes", file([] { return random_bytes(256 * 1024); }), std::nullopt},
    // The host hands the line over in pieces of 299 bytes, and the quote keeps each piece that
    // still fits in it whole: the first three, and then the line's last, shorter piece.
    {"TenMegabyteLine", file([] { return stretch(0, 10'000'000) + "\n"; }),
     stretch(0, 299) + " " + stretch(299, 299) + " " + stretch(598, 299) + " " +
         stretch(10'000'000 / 299 * 299, 10'000'000 % 299)},
    {"QuoteAfterATenMegabyteLine",
     file([] { return std::string(10'000'000, 'x') + "\n*\nAfter the long line\n"; }, "1"),
     "After the long line"},
    {"MillionSeparatorLines", file([] {
       std::string separators;
       for (int i = 0; i < 1'000'000; ++i) separators += "*\n";
       return separators;
     }),
     PromptOnly, "q.txt: no quote in it"},
    // One quote among a million separators: every pick is that quote.
    {"OneQuoteAmongAMillionSeparators",
     file(
         [] {
           std::string file;
           for (int i = 0; i < 500'000; ++i) file += "*\n";
           file += "Alone among stars\n";
           for (int i = 0; i < 500'000; ++i) file += " * \n";
           return file;
         },
         "7"),
     "Alone among stars"},
    // Past any 16-bit count, and picks modulo the count.
    {"SeventyThousandQuotesLast", file(seventy_thousand_quotes, "69999"), "quote 69999"},
    {"SeventyThousandQuotesPast32767", file(seventy_thousand_quotes, "32768"), "quote 32768"},
    {"SeventyThousandQuotesWrapAround", file(seventy_thousand_quotes, "70001"), "quote 1"},
    // A CR alone ends no line: the file is one line, cut at its first CR, so one quote.
    {"CarriageReturnLineEnds", file("one\rtwo\r*\rthree\r", "1"), "one"},
    // Labels and paths.
    // The plug-in cuts its label to 13 characters, and runs on.
    {"LabelOfTenThousandCharacters",
     [](const TempDir &dir) -> std::vector<std::string> {
       dir.write("q.txt", "A long name changes nothing\n");
       return {std::string(10'000, 'L'), "q.txt"};
     },
     "A long name changes nothing"},
    {"PathOfSeventyNineCharacters",
     [](const TempDir &dir) -> std::vector<std::string> {
       dir.write("q.txt", "Just fits\n");
       return {"L", padded_path(79, "q.txt")};
     },
     "Just fits"},
    // A longer path is refused whole: its first 79 characters name another file.
    {"PathOfEightyCharacters",
     [](const TempDir &dir) -> std::vector<std::string> {
       dir.write("q.txt", "The path cut short\n");
       dir.write("q.txtx", "The path too long\n");
       return {"L", padded_path(80, "q.txtx")};
     },
     PromptOnly,
     ".///////////////////////////////////////...: a path over 79 characters, which the plug-in "
     "refuses; --file takes any length"},
    {"PathOfTenThousandCharacters",
     [](const TempDir &dir) -> std::vector<std::string> {
       dir.write("q.txt", "Named by the whole long path\n");
       return {"L", padded_path(10'000, "q.txt")};
     },
     PromptOnly,
     ".///////////////////////////////////////...: a path over 79 characters, which the plug-in "
     "refuses; --file takes any length"},
};

}  // namespace

TEST_P(DoorBadInputTest, EndsWithThePrompt) {
  const Case &c = GetParam();
  TempDir dir;
  std::vector<std::string> args = {QUOTE_DOOR_PATH, "--color=never"};
  for (std::string &arg : c.arrange(dir)) args.push_back(std::move(arg));
  Finished run = testing_support::run_program(
      {.args = args, .input_from_dev_null = true, .cwd = dir.path().string(), .limit = c.limit});

  ASSERT_FALSE(run.timed_out) << "no end within " << c.limit.count() << " ms";
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, c.why ? "quote-door: no quote shown: "s + c.why + "\n" : "");
  ASSERT_TRUE(run.out.ends_with(Prompt)) << run.out.substr(0, 2000);
  std::string quote = run.out.substr(0, run.out.size() - Prompt.size());
  if (!quote.empty()) {
    EXPECT_TRUE(quote.starts_with("  ")) << quote;
    EXPECT_TRUE(quote.ends_with("\n")) << quote;
  }
  if (c.shown) {
    EXPECT_EQ(words_of(quote), *c.shown);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DoorBadInputTest, ::testing::ValuesIn(Cases), case_name);

}  // namespace bad_input
