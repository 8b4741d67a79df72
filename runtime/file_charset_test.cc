// SPDX-License-Identifier: MIT
// Quote files in UTF-8 or code page 437: the rule that tells them apart, the
// conversion of UTF-8 as it is read, and the line reader that serves it.
#include "runtime/file_charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/system.h"
#include "tests/test_support.h"

namespace {

using runtime::CharsetReason;
using runtime::FileCharset;
using testing_support::TempDir;

constexpr FileCharset Cp437 = FileCharset::Cp437;
constexpr FileCharset Utf8 = FileCharset::Utf8;

struct RuleCase {
  const char *name;
  std::string bytes;
  FileCharset charset;
  CharsetReason reason;
  uint64_t at = 0;  // where a file stops being UTF-8 by the rule
};

// The table of the manual's QUOTE FILE CHARACTER SETS, and more.
const RuleCase RuleCases[] = {
    {"ascii alone", "plain text\n*\nmore\n", Cp437, CharsetReason::Ascii},
    {"a mark, then UTF-8", "\xEF\xBB\xBFplain caf\xC3\xA9\n", Utf8, CharsetReason::ByteOrderMark},
    {"a mark, then ASCII", "\xEF\xBB\xBFplain\n", Utf8, CharsetReason::ByteOrderMark},
    // With the mark, any script: the writer said UTF-8.
    {"a mark, then Arabic", "\xEF\xBB\xBF\xDA\xBF\n", Utf8, CharsetReason::ByteOrderMark},
    {"a mark, then code page 437", "\xEF\xBB\xBFplain caf\x82\n", Cp437, CharsetReason::NotUtf8,
     12},
    {"a Latin letter", "caf\xC3\xA9\n", Utf8, CharsetReason::Characters},
    {"curly quotes", "\xE2\x80\x9Cquoted\xE2\x80\x9D\n", Utf8, CharsetReason::Characters},
    {"a Greek word", "the word \xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1 -- Plato\n", Utf8,
     CharsetReason::Characters},
    {"a Cyrillic word", "\xD0\xBC\xD0\xB8\xD1\x80 -- Tolstoy\n", Utf8, CharsetReason::Characters},
    {"an emoji", "smile \xF0\x9F\x98\x80\n", Utf8, CharsetReason::Characters},
    {"a mark in the middle", "caf\xC3\xA9\n\xEF\xBB\xBFmore\n", Utf8, CharsetReason::Characters},
    {"a mark in the middle alone", "one\n\xEF\xBB\xBFtwo\n", Utf8, CharsetReason::Characters},
    // Code page 437 as DOS wrote it.
    {"an accented letter of code page 437", "caf\x82\n", Cp437, CharsetReason::NotUtf8, 3},
    {"box drawing in a run", "\xDA\xC4\xC4\xBF\n", Cp437, CharsetReason::NotUtf8, 0},
    {"box corners, an Arabic letter", "\xDA\xBF\n", Cp437, CharsetReason::OtherScript, 0},
    {"a Cyrillic letter in a Latin word",
     "a\xD0\xB0"
     "b\n",
     Cp437, CharsetReason::MixedWord, 1},
    {"a Latin letter after a Greek one", "\xCE\xB1x\n", Cp437, CharsetReason::MixedWord, 2},
    {"a C1 control", "\xC2\x85\n", Cp437, CharsetReason::OtherScript, 0},
    // Either way, by the manual: a Latin capital of Extended-A.
    {"a line and a shade", "\xC4\xB0\n", Utf8, CharsetReason::Characters},
    // Not well-formed.
    {"an overlong slash", "x \xC0\xAF\n", Cp437, CharsetReason::NotUtf8, 2},
    {"an overlong of three bytes", "\xE0\x80\xAF\n", Cp437, CharsetReason::NotUtf8, 0},
    {"a surrogate", "caf\xC3\xA9 \xED\xA0\x80\n", Cp437, CharsetReason::NotUtf8, 6},
    {"past U+10FFFF", "\xF4\x90\x80\x80\n", Cp437, CharsetReason::NotUtf8, 0},
    {"a stray continuation byte", "\xC3\xA9\xA9\n", Cp437, CharsetReason::NotUtf8, 2},
    {"cut short at the end", "caf\xC3\xA9 \xE2\x80", Cp437, CharsetReason::NotUtf8, 6},
};

TEST(FileCharset, TheRuleTellsUtf8FromCodePage437) {
  TempDir dir;
  for (const RuleCase &c : RuleCases) {
    runtime::CharsetVerdict whole = runtime::charset_of(c.bytes);
    EXPECT_EQ(whole.charset, c.charset) << c.name;
    EXPECT_EQ(whole.reason, c.reason) << c.name;
    if (c.reason == CharsetReason::NotUtf8 || c.reason == CharsetReason::OtherScript ||
        c.reason == CharsetReason::MixedWord) {
      EXPECT_EQ(whole.at, c.at) << c.name;
    }
    // Byte by byte, as reads may cut the file anywhere.
    runtime::CharsetScan scan;
    for (char byte : c.bytes) scan.take(std::string_view(&byte, 1));
    runtime::CharsetVerdict bytewise = scan.finish();
    EXPECT_EQ(bytewise.charset, c.charset) << c.name << ", byte by byte";
    EXPECT_EQ(bytewise.at, whole.at) << c.name << ", byte by byte";
    // From a file, which is left at its first byte.
    size_t size = 0;
    int fd = runtime::system::open_regular_file(dir.write("q.txt", c.bytes), size);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(runtime::charset_of_file(fd).charset, c.charset) << c.name << ", from a file";
    char first = 0;
    EXPECT_EQ(runtime::system::read_file(fd, &first, 1), 1) << c.name;
    EXPECT_EQ(first, c.bytes[0]) << c.name << ": not read from the start again";
    runtime::system::close_file(fd);
  }
}

TEST(FileCharset, Utf8IsReadAsCodePage437) {
  struct Case {
    std::string utf8;
    std::string cp437;
  } cases[] = {
      {"caf\xC3\xA9 \xC3\x9F", "caf\x82 \xE1"},
      {"\xE2\x94\x80\xE2\x96\x91", "\xC4\xB0"},               // a line and a shade
      {"\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x94", "\"q\" -"},  // stand-ins
      {"wait\xE2\x80\xA6 5\xE2\x82\xAC", "wait... 5EUR"},
      {"\xC5\x91 \xCE\xA3", "o \xE4"},  // Latin Extended-A's base letter; Greek in code page 437
      {"\xF0\x9F\x98\x80!", "?!"},      // no form in code page 437
      {"\xEF\xBB\xBFstart", "start"},   // the mark is no text, anywhere
      {"mid\xEF\xBB\xBF"
       "dle",
       "middle"},
      // Bytes of no well-formed sequence stay as code page 437 has them.
      {"caf\x82 \xC0\xAF", "caf\x82 \xC0\xAF"},
      {"\xED\xA0\x80", "\xED\xA0\x80"},
      {"end \xE2\x80", "end \xE2\x80"},
  };
  for (const Case &c : cases) EXPECT_EQ(runtime::read_as_cp437(c.utf8, Utf8), c.cp437) << c.utf8;
  EXPECT_EQ(runtime::read_as_cp437("caf\xC3\xA9", Cp437), "caf\xC3\xA9");
}

// Every character of 2, 3 and 4 bytes, and a mark, at every cut of the reads.
std::string mixed_utf8(size_t lines) {
  std::string text = "\xEF\xBB\xBF";
  for (size_t i = 0; i < lines; ++i)
    text += "caf\xC3\xA9 \xE2\x80\x9C" + std::to_string(i) +
            "\xE2\x80\x9D \xF0\x9F\x98\x80 \xE2\x94\x80\xE2\x96\x91\n";
  return text;
}

TEST(FileCharset, ReadsOfAnySizeGiveTheSameText) {
  std::string utf8 = mixed_utf8(40);
  std::string expected = runtime::read_as_cp437(utf8, Utf8);
  ASSERT_LT(expected.size(), utf8.size());
  for (size_t size = 4; size <= 70; ++size) {
    runtime::Cp437Reader reader(utf8, Utf8);
    std::string text;
    std::vector<char> buffer(size);
    for (int reads = 0; reads < 10000; ++reads) {
      ptrdiff_t got = reader.read(buffer.data(), size);
      ASSERT_GE(got, 0);
      if (got == 0) break;
      text.append(buffer.data(), static_cast<size_t>(got));
    }
    EXPECT_EQ(text, expected) << "reads of " << size << " bytes";
  }
}

// The line reader the hosts serve the plug-in with.
std::vector<std::string> lines_of(host_file *file) {
  runtime::Runtime host;
  std::vector<std::string> lines;
  char buffer[300];
  while (char *line = runtime::read_line(&host, buffer, sizeof buffer, file)) lines.push_back(line);
  return lines;
}

TEST(FileCharset, TheLineReaderCutsPiecesOfCodePage437) {
  TempDir dir;
  runtime::Runtime host;
  std::string letters;
  for (int i = 0; i < 200; ++i) letters += "\xC3\xA9";
  struct Case {
    const char *name;
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      // 403 bytes of UTF-8, 202 columns: one piece, where raw bytes would cut off " *".
      {"a line of 200 letters",
       "\xEF\xBB\xBF" + letters + " *\n",
       {std::string(200, '\x82') + " *\n"}},
      {"code page 437, byte for byte",
       "caf\x82 \xDA\xBF\n*\n\xC4\xC4\n",
       {"caf\x82 \xDA\xBF\n", "*\n", "\xC4\xC4\n"}},
  };
  for (const Case &c : cases) {
    host_file *file = runtime::open_file(&host, dir.write("q.txt", c.content).c_str(), "rt");
    ASSERT_NE(file, nullptr) << c.name;
    EXPECT_EQ(lines_of(file), c.lines) << c.name;
    runtime::close_file(&host, file);
  }
}

// Past the read-ahead, sequences cut by a read come whole, and a rewind
// starts again clean.
TEST(FileCharset, AHeldFileReadsTheSameAcrossReadsAndRewinds) {
  TempDir dir;
  runtime::Runtime host;
  std::string utf8 = mixed_utf8(8000);
  ASSERT_GT(utf8.size(), 3u * 64 * 1024);
  std::string expected = runtime::read_as_cp437(utf8, Utf8);
  size_t size = 0;
  int fd = runtime::system::open_regular_file(dir.write("q.txt", utf8), size);
  ASSERT_GE(fd, 0);
  host_file *file = runtime::open_held_file(fd, Utf8);
  ASSERT_NE(file, nullptr);
  for (int pass = 0; pass < 2; ++pass) {
    std::string text;
    for (const std::string &line : lines_of(file)) text += line;
    EXPECT_EQ(text, expected) << "pass " << pass;
    runtime::rewind_file(&host, file);
  }
  runtime::close_file(&host, file);
  runtime::system::close_file(fd);
}

}  // namespace
