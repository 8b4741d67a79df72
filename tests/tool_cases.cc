// SPDX-License-Identifier: MIT
// The sysop's tools' cases: the surprises of quote files for --check, the
// forms of fortune entries for --from-fortune.
#include "tests/tool_cases.h"

namespace sysop_support {

using namespace std::string_literals;

namespace {

// CheckCases uses this to overfill a quote by whole lines. Of 100-byte lines, 11 fit with their
// joining spaces, 11 x 100 + 10 = 1,110 bytes; a twelfth would need 1,211 of the 1,199. A short
// line after them still fits: "short -- Me" gives 1,110 + 1 + 11 = 1,122, so the quote loses its
// middle and keeps its end. The line must come without a line end of its own, or each copy would
// be followed by an empty line.
std::string lines_of(const std::string &line, int count) {
  // Starts empty, so a count of zero or less gives an empty string, with no stray line end.
  std::string lines;
  for (int i = 0; i < count; ++i) lines += line + "\n";
  return lines;
}

// Forty lines of 55 bytes: 21 fit the quote's 1,199 bytes (21 x 55 + 20 spaces).
std::string forty_line_quote() {
  // No separator is written between the lines, so all forty belong to quote 0. They must also stay
  // equally long: the expected warning lacks the words "later, shorter lines still fit", which
  // appear in the rows where a shorter line follows those left out.
  std::string quote;
  for (int i = 1; i <= 40; ++i) quote += words_line(55, static_cast<char>('a' + i % 26)) + "\n";
  // The text ends with a line end and no "*", so the end of the file is what closes the quote; the
  // summary still counts it as 1 quote.
  return quote;
}

// Quotes up to just short of the reader's 64 KiB, then a long line across that boundary.
std::string long_line_across_the_read_ahead() {
  // The expected text for this file holds its exact line and quote numbers, 10225 and 5112, so a
  // change to the filler's wording or to the limit in the loop changes those numbers as well.
  std::string file;
  // An entry is 9 bytes plus its digits, so the loop overshoots its limit of 65,336 by 12 bytes at
  // most. Entries 0 to 999 take 100 + 990 + 10,800 = 11,890 bytes, and 4,112 more of 13 bytes
  // bring the file to 65,346. That is 5,112 quotes on 10,224 lines. Since the size is tested
  // before an entry is added, the file never ends inside one, and its last line is a separator,
  // which keeps the long line a quote of its own.
  for (int i = 0; file.size() < 65536 - 200; ++i) file += "quote " + std::to_string(i) + "\n*\n";
  // The long line starts at offset 65,346, 190 bytes before the boundary at 65,536, so the
  // boundary falls inside its first piece of 299 bytes, and the cut after byte 299 comes beyond
  // it. The pieces of 299 and 101 bytes joined by a space make the 401 bytes expected. A limit
  // more than 400 bytes short of the boundary would let the line end before it, and the case would
  // no longer test the crossing.
  return file + words_line(400) + "\n";
}

}  // namespace

// A row holds a name, the file's bytes, the exact report and a number: 0 where the summary counts
// 0 warnings, else 1. Reports are compared to literal positions, so editing an input means
// recounting them. The megabyte line makes 3,345 pieces: one wide-word warning each, one for the
// cuts and one for the lines left out give 3,347, and the last piece still fits, 899 + 1 + 144 =
// 1,044. An input with a NUL inside needs the s suffix, or the string would stop there. "\xBF"
// stands apart from "First" because F would be read as another hex digit.
const std::vector<CheckCase> CheckCases = {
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
    // The mark says UTF-8: it is no text.
    {"ByteOrderMark",
     "\xEF\xBB\xBF"
     "First\n*\nSecond\n",
     "q.txt: 2 quotes; longest quote 1 (line 3, 6 bytes); shortest quote 0 (line 1, 5 bytes); "
     "0 warnings; read as UTF-8 (by its byte-order mark); 0 characters stood in for\n",
     0},
    // A mark before bytes that are not UTF-8 is text of code page 437, as it always was.
    {"ByteOrderMarkOfACodePage437File",
     "\xEF\xBB\xBF"
     "First\n*\nSecond caf\x82\n",
     "q.txt:1: warning: the file starts with a UTF-8 byte-order mark: its 3 bytes are text of "
     "line 1, shown to a caller on code page 437 as \"\u2229\u2557\u2510\"\n"
     "q.txt: 2 quotes; longest quote 1 (line 3, 11 bytes); shortest quote 0 (line 1, 8 bytes); "
     "1 warning; read as code page 437 (not UTF-8 from byte 22)\n",
     1},
    // Two, three and four bytes, and one across the cut after byte 299: converted, the line is
    // 304 bytes of code page 437, cut between two words.
    {"Utf8File",
     "plain\n*\nthe caf\xC3\xA9 \xE2\x80\x9C"
     "quoted\xE2\x80\x9D \xF0\x9F\x98\x80\n*\n" +
         words_line(298) + "\xC3\xA9 tail\n",
     "q.txt:5: warning: a line of 304 bytes is read 299 bytes at a time: it is cut after byte "
     "299, and its pieces are joined with a space\n"
     "q.txt: 3 quotes; longest quote 2 (line 5, 305 bytes); shortest quote 0 (line 1, 5 bytes); "
     "1 warning; read as UTF-8 (well-formed, of Latin, Greek, Cyrillic and symbols); 3 "
     "characters stood in for, 1 by \"?\"\n",
     1},
    // The same with a byte of code page 437 at the end: read as it is, once for the file.
    {"Utf8InACodePage437File",
     "plain\n*\nthe caf\xC3\xA9 \xE2\x80\x9C"
     "quoted\xE2\x80\x9D \xF0\x9F\x98\x80\n*\n" +
         words_line(298) + "\xC3\xA9 tail\x82\n",
     "q.txt:3: warning: 5 UTF-8 sequences in the file, the first at byte 8: the file is read as "
     "code page 437 (the summary says why), where each is 2 to 4 other characters; if the file "
     "is UTF-8, give --file-charset=utf8\n"
     "q.txt:5: warning: a line of 306 bytes is read 299 bytes at a time: it is cut after byte "
     "299, and its pieces are joined with a space, inside a word\n"
     "q.txt: 3 quotes; longest quote 2 (line 5, 307 bytes); shortest quote 0 (line 1, 5 bytes); "
     "2 warnings; read as code page 437 (not UTF-8 from byte 344)\n",
     1},
    // Code page 437's box drawing that is well-formed UTF-8 of another script.
    {"BoxDrawingStaysCodePage437", "\xDA\xBF box\n",
     "q.txt:1: warning: 1 UTF-8 sequence in the file, the first at byte 1: the file is read as "
     "code page 437 (the summary says why), where each is 2 to 4 other characters; if the file "
     "is UTF-8, give --file-charset=utf8\n"
     "q.txt: 1 quote; longest quote 0 (line 1, 6 bytes); shortest quote 0 (line 1, 6 bytes); "
     "1 warning; read as code page 437 (as UTF-8, byte 1 would be U+06BF, of no script UTF-8 "
     "files are told by)\n",
     1},
    // Code page 437's letters and lines, overlong forms, surrogates, and bytes past U+10FFFF.
    {"Cp437BytesThatAreNoUtf8",
     "\xC4\xC4\xC4 caf\x82 \xC0\x80 \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x80\n",
     "q.txt: 1 quote; longest quote 0 (line 1, 23 bytes); shortest quote 0 (line 1, 23 bytes); "
     "0 warnings; read as code page 437 (not UTF-8 from byte 1)\n",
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

// A row holds a name, the fortune text, the quote file made from it and the notes given, empty
// when nothing needs telling. Notes carry line numbers of the input, not of the output. Each quote
// written ends with "*", even when the entry ends with the file and no "%". A lone star with no
// neighbour to join gets a tab, because a star with a tab reads as text, as the NearSeparators
// case above shows. The split at 400 bytes drops the space it falls on: 296 + 1 + 103. The
// 310-byte word has no space to split at, so it is cut into 299 + 11.
const std::vector<FortuneCase> FortuneCases = {
    {"AttributionAndEntries",
     "Some text\nmore text\n\t\t-- Mark Twain, \"Pudd'nhead\n\t\tWilson's Calendar\"\n%\nTwo\n%\n",
     "Some text\nmore text\n-- Mark Twain, \"Pudd'nhead\nWilson's Calendar\"\n*\nTwo\n*\n", ""},
    {"TabsAndCrLf", "a\tb\r\n\t  c\r\n%\r\nd\r\n", "a b\nc\n*\nd\n*\n", ""},
    {"EmptyEntriesLeaveNoQuote", "%\n%\na\n%\n \n%\n", "a\n*\n", ""},
    {"LoneStarJoinsTheLineBefore", "Look up:\n   *\nstars\n", "Look up: *\nstars\n*\n",
     "f:2: note: a lone \"*\" would end the quote: joined to the line before\n"},
    {"LoneStarFirstJoinsTheLineAfter", "*\nfirst\n", "* first\n*\n",
     "f:1: note: a lone \"*\" would end the quote: joined to the line after\n"},
    {"LoneStarAlone", "*\n", "*\t\n*\n",
     "f:1: note: a lone \"*\" would end the quote: written as \"*\" and a tab\n"},
    {"EmptyLinesBetweenParagraphs", "one\n\ntwo\n\n\nthree\n\n\t-- X\n",
     "one\ntwo\nthree\n-- X\n*\n",
     "f:2: note: empty line dropped: a quote's lines are joined into one paragraph (4 in this "
     "entry)\n"},
    {"DashesBeforeTheAttribution", "Wait -- what?\nno --\nmore\n\t-- Someone\n",
     "Wait --- what?\nno ---\nmore\n-- Someone\n*\n",
     "f:1: note: \" -- \" inside the text would start the attribution early: written as "
     "\"---\"\n"
     "f:2: note: \" -- \" inside the text would start the attribution early: written as "
     "\"---\"\n"},
    {"LongLineSplitBetweenWords", words_line(400) + "\n",
     words_line(400).substr(0, 296) + "\n" + words_line(400).substr(297) + "\n*\n",
     "f:1: note: a line of 400 bytes written as 2 lines, split between words\n"},
    {"LongWordCut", std::string(310, 'w') + "\n",
     std::string(299, 'w') + "\n" + std::string(11, 'w') + "\n*\n",
     "f:1: note: a line of 310 bytes written as 2 lines, a word longer than 299 bytes cut, "
     "which shows a space in it\n"},
    {"ControlCharacter", "_\bu_\bn_\bd_\be_\br\n", "_\bu_\bn_\bd_\be_\br\n*\n",
     "f:1: note: the control character BS (8) is copied as it is\n"},
};

}  // namespace sysop_support
