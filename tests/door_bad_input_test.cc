// SPDX-License-Identifier: MIT
// quote-door on bad quote files, paths, labels and homes: each run still ends with the prompt.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/program.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing_support::Finished;
using testing_support::TempDir;
// Makes a case's files in the run's folder and gives quote-door's operands and options.
using Arrange = std::function<std::vector<std::string>(const TempDir &)>;

using recording::Prompt;
using recording::words_of;
const std::string PromptOnly = "";

// A path of exactly length characters to the file name in the current folder, padded with the
// slashes that a path may repeat.
std::string padded_path(size_t length, const std::string &name) {
  return "." + std::string(length - 1 - name.size(), '/') + name;
}

// Makes nested folders in dir up to a path of exactly length characters, with a quote file in
// the last. Each folder is made from an open descriptor of the one before, since the whole path is
// longer than the system takes in one call; each name stays under its 255-byte limit.
std::string deep_home(const TempDir &dir, size_t length, const std::string &quotes) {
  std::string path = dir.path().string();
  int at = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (at >= 0 && path.size() < length) {
    size_t left = length - path.size();
    size_t name_size = left <= 201 ? left - 1 : (left == 202 ? 150 : 200);  // never leave 1
    std::string name(name_size, 'd');
    path += "/" + name;
    int next = mkdirat(at, name.c_str(), 0700) == 0
                   ? openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                   : -1;
    close(at);
    at = next;
  }
  int file =
      at >= 0 ? openat(at, "QUOTES.DAT", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
  if (file < 0 || write(file, quotes.data(), quotes.size()) != static_cast<ssize_t>(quotes.size()))
    ADD_FAILURE() << "cannot make the home of " << length << " characters";
  if (file >= 0) close(file);
  if (at >= 0) close(at);
  return path;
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

struct Case {
  const char *name;
  Arrange arrange;
  // The words of the quote shown; PromptOnly for none; no value where any quote will do.
  std::optional<std::string> shown;
  // Where no quote shows, the file and the reason that standard error gives; null for no line.
  const char *why = nullptr;
  std::chrono::milliseconds limit = 20s;
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

// A case that runs quote-door on one quote file, made only when the case runs.
Arrange file(std::function<std::string()> make, std::string pick = "0") {
  return [make, pick](const TempDir &dir) -> std::vector<std::string> {
    dir.write("q.txt", make());
    return {"--pick", pick, "L", "q.txt"};
  };
}

Arrange file(std::string content, std::string pick = "0") {
  return file([content] { return content; }, pick);
}

Arrange path(std::string operand) {
  return [operand](const TempDir &) -> std::vector<std::string> { return {"L", operand}; };
}

const Case Cases[] = {
    // Not regular files: the host refuses them, since the plug-in reads its file twice.
    {"Folder",
     [](const TempDir &dir) -> std::vector<std::string> {
       std::filesystem::create_directory(dir.path() / "folder");
       return {"L", "folder"};
     },
     PromptOnly, "folder: a folder"},
    {"DevNull", path("/dev/null"), PromptOnly, "/dev/null: refused as not a regular file"},
    {"DevZero", path("/dev/zero"), PromptOnly,
     "/dev/zero: refused as not a regular file"},  // endless, if it were read
    {"FifoWithoutWriter",
     [](const TempDir &dir) -> std::vector<std::string> {
       mkfifo((dir.path() / "fifo").c_str(), 0600);
       return {"L", "fifo"};
     },
     PromptOnly, "fifo: refused as not a regular file", 5s},
    {"FifoAsQuotesDatOfHome",
     [](const TempDir &dir) -> std::vector<std::string> {
       std::filesystem::create_directory(dir.path() / "home");
       mkfifo((dir.path() / "home" / "QUOTES.DAT").c_str(), 0600);
       return {"--home", "home"};
     },
     PromptOnly, "home/QUOTES.DAT: refused as not a regular file", 5s},
    {"SymbolicLinkToAQuoteFile",
     [](const TempDir &dir) -> std::vector<std::string> {
       dir.write("target.txt", "Followed through the link -- A pointer\n");
       std::filesystem::create_symlink("target.txt", dir.path() / "link.txt");
       return {"L", "link.txt"};
     },
     "Followed through the link -- A pointer"},
    {"DanglingSymbolicLink",
     [](const TempDir &dir) -> std::vector<std::string> {
       std::filesystem::create_symlink("nowhere.txt", dir.path() / "link.txt");
       return {"L", "link.txt"};
     },
     PromptOnly, "link.txt: a symbolic link to a file that is not there"},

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

    // Names, labels and paths.
    {"PathWithSpacesAndNonAsciiBytes",
     [](const TempDir &dir) -> std::vector<std::string> {
       std::string name = "my quotes caf\xc3\xa9 \xe9\xff.txt";
       dir.write(name, "Any byte names a file -- A folder\n");
       return {"L", name};
     },
     "Any byte names a file -- A folder"},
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
    // quote-door shows its home to the plug-in as drive C:, so the plug-in's short path reaches
    // a folder of any depth.
    {"HomeOfTenThousandCharacters",
     [](const TempDir &dir) -> std::vector<std::string> {
       return {"--home", deep_home(dir, 10'000, "Deep down -- A well\n")};
     },
     "Deep down -- A well"},
};

class DoorBadInputTest : public ::testing::TestWithParam<Case> {};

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

std::string case_name(const ::testing::TestParamInfo<Case> &row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, DoorBadInputTest, ::testing::ValuesIn(Cases), case_name);

}  // namespace
