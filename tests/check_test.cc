// SPDX-License-Identifier: MIT
// quote-door --check: the warnings for each surprise of a quote file, with
// their line numbers, the summary, and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/sysop_support.h"

namespace {

using namespace std::string_literals;
using sysop_support::door_in;
using sysop_support::words_line;
using testing_support::Finished;
using testing_support::TempDir;

std::string lines_of(const std::string &line, int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += line + "\n";
  return lines;
}

// Forty lines of 55 bytes: 21 fit the quote's 1,199 bytes (21 x 55 + 20 spaces).
std::string forty_line_quote() {
  std::string quote;
  for (int i = 1; i <= 40; ++i) quote += words_line(55, static_cast<char>('a' + i % 26)) + "\n";
  return quote;
}

// Quotes up to just short of the reader's 64 KiB, then a long line across that boundary.
std::string long_line_across_the_read_ahead() {
  std::string file;
  for (int i = 0; file.size() < 65536 - 200; ++i) file += "quote " + std::to_string(i) + "\n*\n";
  return file + words_line(400) + "\n";
}

struct Case {
  const char *name;
  std::string file;
  std::string report;  // the whole of standard output
  int status;
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

const std::string Warning = "q.txt:";

const Case Cases[] = {
    {"Clean", "Measure twice. -- A carpenter\r\n*\r\n\r\nTwo\r\nlines\r\n",
     "q.txt: 2 quotes; longest quote 0 (line 1, 29 bytes); shortest quote 1 (line 4, 9 bytes); "
     "0 warnings\n",
     0},
    {"FortyLineQuote", forty_line_quote(),
     "q.txt:22: warning: lines 22 to 40 are left out of quote 0 (from line 1): its text holds "
     "1199 bytes, 1175 of them taken before\n"
     "q.txt: 1 quote; longest quote 0 (line 1, 1175 bytes); shortest quote 0 (line 1, 1175 "
     "bytes); 1 warning\n",
     1},
    {"HundredByteLinesLoseTheirMiddle", lines_of(words_line(100), 14) + "short -- Me\n",
     "q.txt:12: warning: lines 12 to 14 are left out of quote 0 (from line 1): its text holds "
     "1199 bytes, 1110 of them taken before; later, shorter lines still fit\n"
     "q.txt: 1 quote; longest quote 0 (line 1, 1122 bytes); shortest quote 0 (line 1, 1122 "
     "bytes); 1 warning\n",
     1},
    {"LineCutInsideAWord", words_line(400) + "\n",
     "q.txt:1: warning: a line of 400 bytes is read 299 bytes at a time: it is cut after byte "
     "299, and its pieces are joined with a space, inside a word\n"
     "q.txt: 1 quote; longest quote 0 (line 1, 401 bytes); shortest quote 0 (line 1, 401 "
     "bytes); 1 warning\n",
     1},
    // The cut piece "*" is a separator: the line's first 299 bytes are a quote of their own.
    {"CutPieceReadAsASeparator", words_line(299) + "*\r\nnext\n",
     "q.txt:1: warning: a line of 300 bytes is read 299 bytes at a time: it is cut after byte "
     "299, and its pieces are joined with a space, inside a word\n"
     "q.txt:1: warning: cut in pieces, its piece from byte 300 on read as a separator line: the "
     "quote ends there\n"
     "q.txt: 2 quotes; longest quote 0 (line 1, 299 bytes); shortest quote 1 (line 2, 4 bytes); "
     "2 warnings\n",
     1},
    // 299 bytes and the line end arrive whole; the piece after them is the line end alone.
    {"LineOf299BytesIsWhole", words_line(299) + "\r\n" + words_line(299) + "\n",
     "q.txt: 1 quote; longest quote 0 (line 1, 599 bytes); shortest quote 0 (line 1, 599 "
     "bytes); 0 warnings\n",
     0},
    {"NearSeparators", "one\n**\n* *\n*x\n\t*\n * \n",
     "q.txt:2: warning: \"**\" looks like a separator but is text: a separator is a lone \"*\" "
     "with only spaces around it\n"
     "q.txt:3: warning: \"* *\" looks like a separator but is text: a separator is a lone \"*\" "
     "with only spaces around it\n"
     "q.txt:4: warning: \"*x\" looks like a separator but is text: a separator is a lone \"*\" "
     "with only spaces around it\n"
     "q.txt:5: warning: \"\\x09*\" looks like a separator but is text: a separator is a lone "
     "\"*\" with only spaces around it\n"
     "q.txt: 1 quote; longest quote 0 (line 1, 16 bytes); shortest quote 0 (line 1, 16 bytes); "
     "4 warnings\n",
     1},
    {"QuoteOfSpacesAlone", "a\n*\n   \n*\nb\n",
     "q.txt:3: warning: quote 1 holds only spaces: a caller sees an empty quote\n"
     "q.txt: 3 quotes; longest quote 1 (line 3, 3 bytes); shortest quote 0 (line 1, 1 byte); "
     "1 warning\n",
     1},
    {"CarriageReturnAndNulInsideLines", "one\rtwo\nab\0cd\nend\r\r\n"s,
     "q.txt:1: warning: a carriage return at byte 4 ends the line's text there: the 3 bytes "
     "after it are not shown\n"
     "q.txt:2: warning: a NUL byte at byte 3 ends the line's text there: the 2 bytes after it "
     "are not shown\n"
     "q.txt:3: warning: a carriage return at byte 4 ends the line's text there: nothing after "
     "it is lost\n"
     "q.txt: 1 quote; longest quote 0 (line 1, 10 bytes); shortest quote 0 (line 1, 10 bytes); "
     "3 warnings\n",
     1},
    {"ControlCharacters", "x\x1b]0;title\a y\nbell\x07\n",
     "q.txt:1: warning: the control character ESC (27) at byte 2 goes to the caller's terminal "
     "as it is (1 more after it)\n"
     "q.txt:2: warning: the control character BEL (7) at byte 5 goes to the caller's terminal as "
     "it is\n"
     "q.txt: 1 quote; longest quote 0 (line 1, 19 bytes); shortest quote 0 (line 1, 19 bytes); "
     "2 warnings\n",
     1},
    {"WordWiderThanALine", "short " + std::string(77, 'w') + " end\n" + std::string(76, 'v') + "\n",
     "q.txt:1: warning: a word of 77 bytes at byte 7 is wider than the 76 columns of a line: it "
     "is shown whole, past the screen's edge\n"
     "q.txt: 1 quote; longest quote 0 (line 1, 164 bytes); shortest quote 0 (line 1, 164 "
     "bytes); 1 warning\n",
     1},
    {"LongLineAcrossTheReadAhead", long_line_across_the_read_ahead(),
     "q.txt:10225: warning: a line of 400 bytes is read 299 bytes at a time: it is cut after "
     "byte 299, and its pieces are joined with a space, inside a word\n"
     "q.txt: 5113 quotes; longest quote 5112 (line 10225, 401 bytes); shortest quote 0 (line 1, "
     "7 bytes); 1 warning\n",
     1},
    {"OnlySeparators", "*\n  *\n*\n",
     "q.txt: warning: no quote in the file: a caller sees only the prompt\n"
     "q.txt: 0 quotes; 1 warning\n",
     1},
    {"ByteOrderMark",
     "\xEF\xBB\xBF"
     "First\n*\nSecond\n",
     "q.txt:1: warning: the file starts with a UTF-8 byte-order mark: its 3 bytes are text of "
     "line 1, shown to a caller on code page 437 as \"\u2229\u2557\u2510\"\n"
     "q.txt: 2 quotes; longest quote 0 (line 1, 8 bytes); shortest quote 1 (line 3, 6 bytes); "
     "1 warning\n",
     1},
    // Two, three and four bytes, and one across the cut after byte 299; once for the file.
    {"Utf8InACodePage437File",
     "plain\n*\nthe caf\xC3\xA9 \xE2\x80\x9C"
     "quoted\xE2\x80\x9D \xF0\x9F\x98\x80\n*\n" +
         words_line(298) + "\xC3\xA9 tail\n",
     "q.txt:3: warning: 5 UTF-8 sequences in the file, the first at byte 8: a caller on code "
     "page 437 sees each as 2 to 4 other characters; convert the file with iconv -f UTF-8 -t "
     "CP437//TRANSLIT, and give --utf8 for callers whose terminals take UTF-8\n"
     "q.txt:5: warning: a line of 305 bytes is read 299 bytes at a time: it is cut after byte "
     "299, and its pieces are joined with a space, inside a word\n"
     "q.txt: 3 quotes; longest quote 2 (line 5, 306 bytes); shortest quote 0 (line 1, 5 bytes); "
     "2 warnings\n",
     1},
    // Code page 437's letters and lines, overlong forms, surrogates, and bytes past U+10FFFF.
    {"Cp437BytesThatAreNoUtf8",
     "\xC4\xC4\xC4 caf\x82 \xC0\x80 \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x80\n",
     "q.txt: 1 quote; longest quote 0 (line 1, 23 bytes); shortest quote 0 (line 1, 23 bytes); "
     "0 warnings\n",
     0},
    {"SecondAttributionMarker",
     "Fine -- One -- Two\n*\nAcross the join --\nA writer -- His book\n*\nJust -- one\n",
     "q.txt:1: warning: a second \" -- \" at byte 13 in quote 0: the attribution starts at the "
     "first, on line 1, and the text between them is shown as part of it\n"
     "q.txt:4: warning: a second \" -- \" at byte 10 in quote 1: the attribution starts at the "
     "first, on line 3, and the text between them is shown as part of it\n"
     "q.txt: 3 quotes; longest quote 1 (line 3, 39 bytes); shortest quote 2 (line 6, 11 bytes); "
     "2 warnings\n",
     1},
    // One warning for a run on consecutive pieces, naming its range; the summary counts each.
    {"MegabyteLineWithoutSpaces", std::string(1000000, 'x') + "\n",
     "q.txt:1: warning: a word of 299 bytes at byte 1 is wider than the 76 columns of a line: it "
     "is shown whole, past the screen's edge (the same in each of the 3344 pieces after it, to "
     "byte 1000000)\n"
     "q.txt:1: warning: a line of 1000000 bytes is read 299 bytes at a time: it is cut 3344 "
     "times, every 299 bytes, and its pieces are joined with a space, inside a word\n"
     "q.txt:1: warning: lines 1 (from byte 898) to 1 (from byte 999558) are left out of quote 0 "
     "(from line 1): its text holds 1199 bytes, 899 of them taken before; later, shorter lines "
     "still fit\n"
     "q.txt: 1 quote; longest quote 0 (line 1, 1044 bytes); shortest quote 0 (line 1, 1044 "
     "bytes); 3347 warnings\n",
     1},
    // Two runs of two kinds on the same pieces, and a run of two.
    {"RunsOfTwoKindsOnOneLine",
     "a" + std::string(897, '\0') + "\n" + std::string(299, '*') + std::string(299, '*') + "\n",
     "q.txt:1: warning: a NUL byte at byte 2 ends the line's text there: the 297 bytes after it "
     "are not shown (the same in each of the 3 pieces after it, to byte 898)\n"
     "q.txt:1: warning: a line of 898 bytes is read 299 bytes at a time: it is cut after bytes "
     "299, 598 and 897, and its pieces are joined with a space, inside a word\n"
     "q.txt:1: warning: cut in pieces, its piece from byte 300 on read as an empty line: skipped "
     "(the same in each of the 2 pieces after it, to byte 898)\n"
     "q.txt:2: warning: \"" +
         std::string(299, '*') +
         "\" looks like a separator but is text: "
         "a separator is a lone \"*\" with only spaces around it (the same in the piece after it, "
         "to "
         "byte 598)\n"
         "q.txt:2: warning: a word of 299 bytes at byte 1 is wider than the 76 columns of a line: "
         "it "
         "is shown whole, past the screen's edge (the same in the piece after it, to byte 598)\n"
         "q.txt:2: warning: a line of 598 bytes is read 299 bytes at a time: it is cut after byte "
         "299, and its pieces are joined with a space, inside a word\n"
         "q.txt: 1 quote; longest quote 0 (line 1, 601 bytes); shortest quote 0 (line 1, 601 "
         "bytes); "
         "13 warnings\n",
     1},
    // A warning of a quote comes out in line order, among those of its lines.
    {"WarningsInLineOrder", lines_of(words_line(100), 13) + "tail\x07\n",
     "q.txt:12: warning: lines 12 to 13 are left out of quote 0 (from line 1): its text holds "
     "1199 bytes, 1110 of them taken before; later, shorter lines still fit\n"
     "q.txt:14: warning: the control character BEL (7) at byte 5 goes to the caller's terminal "
     "as it is\n"
     "q.txt: 1 quote; longest quote 0 (line 1, 1116 bytes); shortest quote 0 (line 1, 1116 "
     "bytes); 2 warnings\n",
     1},
};

class CheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(CheckTest, ReportsEachSurpriseWithItsLine) {
  const Case &c = GetParam();
  TempDir dir;
  dir.write("q.txt", c.file);
  Finished run = door_in(dir, {"--check", "q.txt"});
  EXPECT_EQ(run.out, c.report) << run.out;
  EXPECT_EQ(run.exit_code, c.status);
  EXPECT_EQ(run.err, "");
}

std::string case_name(const ::testing::TestParamInfo<Case> &row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, CheckTest, ::testing::ValuesIn(Cases), case_name);

TEST(Check, FileAfterEqualsIsTheSameAsAnOperand) {
  TempDir dir;
  dir.write("q.txt", "**\n");
  Finished operand = door_in(dir, {"--check", "q.txt"});
  Finished equals = door_in(dir, {"--check=q.txt"});
  EXPECT_EQ(equals.out, operand.out);
  EXPECT_EQ(equals.exit_code, 1);
}

TEST(Check, WithoutAFileChecksTheQuoteFileThePluginReads) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "home");
  dir.write("home/quotes.dat", "**\n");
  Finished run = door_in(dir, {"--home", "home", "--check"});
  // First the configuration that chose it: none, in a build tree.
  size_t first_end = run.out.find('\n');
  EXPECT_EQ(run.out.substr(0, first_end),
            "configuration: none (a build tree reads none by default; --config FILE names one)");
  EXPECT_EQ(run.out.substr(first_end + 1, run.out.find('\n', first_end + 1) - first_end - 1),
            "home/quotes.dat:1: warning: \"**\" looks like a separator but is text: a separator "
            "is a lone \"*\" with only spaces around it");
  EXPECT_EQ(run.exit_code, 1);
  // Of names that differ only in case, the first in byte order, as a run reads it.
  std::filesystem::create_directory(dir.path() / "clash");
  dir.write("clash/quotes.dat", "**\n");
  dir.write("clash/Quotes.Dat", "clean\n");
  Finished clash = door_in(dir, {"--home", "clash", "--check"});
  EXPECT_EQ(clash.exit_code, 0) << clash.out;
  EXPECT_EQ(clash.err,
            "quote-door: clash/Quotes.Dat: 2 names differ from QUOTES.DAT only in case; read "
            "Quotes.Dat, the first in byte order\n");
  // The bundled quotes, as a run without --home reads them, are clean.
  Finished bundled = door_in(dir, {"--check"});
  EXPECT_EQ(bundled.exit_code, 0) << bundled.out << bundled.err;
  EXPECT_TRUE(bundled.out.ends_with("; 0 warnings\n")) << bundled.out;
}

TEST(Check, UnreadableFilesExitTwoWithTheReason) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder");
  std::filesystem::create_symlink("loop", dir.path() / "loop");
  struct Row {
    std::string file;
    std::string reason;
  } rows[] = {{"missing.txt", "not found"},
              {"folder", "a folder"},
              {"loop", "a loop of symbolic links"},
              {"/dev/null", "refused as not a regular file"}};
  for (const Row &row : rows) {
    Finished run = door_in(dir, {"--check", row.file});
    EXPECT_EQ(run.exit_code, 2) << row.file;
    EXPECT_EQ(run.out, "") << row.file;
    EXPECT_EQ(run.err, "quote-door: --check " + row.file + ": " + row.reason + "\n");
  }
  if (geteuid() != 0) {  // root reads any file whatever its mode
    std::string locked = dir.write("locked.txt", "text\n");
    chmod(locked.c_str(), 0);
    Finished run = door_in(dir, {"--check", "locked.txt"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "quote-door: --check locked.txt: permission denied\n");
  }
}

TEST(Check, WriteErrorExitsTwo) {
  TempDir dir;
  dir.write("q.txt", "clean\n");
  Finished run = sysop_support::door_to_full_disk(dir, "--check q.txt");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("--check: cannot write to standard output"), std::string::npos) << run.err;
}

TEST(Check, OperandsAndToolsThatDoNotGoTogetherAreUsageErrors) {
  TempDir dir;
  dir.write("q.txt", "clean\n");
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--check="},
           {"--check", "--list"},
           {"--list", "q.txt", "--check", "q.txt"},
           {"--file", "q.txt", "L", "q.txt"},
       }) {
    Finished run = door_in(dir, args);
    EXPECT_EQ(run.exit_code, 2) << args[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("(see --help)"), std::string::npos) << run.err;
  }
}

}  // namespace
