// SPDX-License-Identifier: MIT
// quote-door --list: every quote as the module shows it, numbered as --pick
// counts, with no prompt.
#include <gtest/gtest.h>

#include <string>

#include "recording_host/shown.h"
#include "tests/files_platform.h"
#include "tests/sysop_support.h"

namespace {

using sysop_support::door_in;
using sysop_support::words_line;
using testing_support::Finished;
using testing_support::TempDir;

// Quotes that wrap, that carry an attribution, that lose lines to the room of a
// quote, and one cut at 299 bytes.
std::string varied_quotes() {
  // The blank stretch between two separators makes no quote, so the whole file holds four: this
  // one, the attributed one, the long run of lines and the unbroken last line.
  std::string file = "Short. -- Anon\n*\n\n*\n";
  file +=
      "A quote of several lines, long enough to wrap on the caller's screen, with\n"
      "its attribution on a line of its own.\n\t-- no attribution: a tab starts it\n"
      "-- The tests\n*\n";
  // Fourteen lines, lettered 'a' to 'n', with no separator between them, so they form one quote
  // together with the line after them.
  for (int i = 0; i < 14; ++i) file += words_line(100, static_cast<char>('a' + i)) + "\n";
  file += "kept after the gap\n*\n";
  // No "*" follows: the end of the file closes the last quote.
  file += words_line(420) + "\n";
  return file;
}

// The blocks of a listing: what follows each heading, up to the next.
std::vector<std::string> blocks_of(const std::string &listing) {
  std::vector<std::string> blocks;
  size_t at = 0;
  while ((at = listing.find("--- quote ", at)) != std::string::npos) {
    // Steps past the heading's own line, which must end in LF. The quotes listed must not contain
    // "--- quote " themselves, or they would be split there.
    size_t start = listing.find('\n', at) + 1;
    size_t next = listing.find("--- quote ", start);
    // The last block has no next heading and runs to the end. Each block keeps the blank line that
    // closes it.
    blocks.push_back(listing.substr(start, next == std::string::npos ? next : next - start));
    at = start;
  }
  return blocks;
}

TEST(List, ExactListingOfAFile) {
  TempDir dir;
  dir.write("q.txt", "*\nzero -- Z\n*\n*\n\none\ntwo\n");
  Finished run = door_in(dir, {"--list", "q.txt", "--color=never"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "--- quote 0 (line 2) ---\n  zero -- Z\n\n"
            "--- quote 1 (line 6) ---\n  one two\n\n");
}

TEST(List, ColoursAreTheModulesAndResetAfterEachQuote) {
  TempDir dir;
  dir.write("q.txt", "Be brief. -- Anon\n");
  Finished run = door_in(dir, {"--list=q.txt", "--color=always"});
  // The text and its attribution each get a colour, and the reset comes after the closing blank
  // line.
  EXPECT_EQ(run.out,
            "--- quote 0 (line 1) ---\n\x1b[1;37m  Be brief.\x1b[1;30m -- Anon\n\n\x1b[0m");
}

// What --pick N shows before its prompt is block N of the listing, byte for byte.
TEST(List, EachQuoteAsPickShowsIt) {
  TempDir dir;
  dir.write("q.txt", varied_quotes());
  Finished listing = door_in(dir, {"--list", "q.txt", "--color=never"});
  ASSERT_EQ(listing.exit_code, 0) << listing.err;
  std::vector<std::string> blocks = blocks_of(listing.out);
  ASSERT_EQ(blocks.size(), 4u) << listing.out;
  for (size_t n = 0; n < blocks.size(); ++n) {
    Finished pick = door_in(dir, {"--pick", std::to_string(n), "--color=never", "L", "q.txt"});
    // Must hold before the prompt's length is subtracted below, as a shorter output would make
    // that size wrap round.
    ASSERT_TRUE(pick.out.ends_with(recording::Prompt)) << pick.out;
    // The added LF is the blank line with which the listing closes each block.
    EXPECT_EQ(blocks[n], pick.out.substr(0, pick.out.size() - recording::Prompt.size()) + "\n")
        << "quote " << n;
  }
}

TEST(List, SeventyThousandQuotesInOrder) {
  TempDir dir;
  std::string file;
  // 70000 is more than 16 bits can count, so a number that wrapped would show up as a wrong
  // heading count or text.
  for (int i = 0; i < 70000; ++i) file += "quote " + std::to_string(i) + "\n*\n";
  dir.write("q.txt", file);
  Finished run = door_in(dir, {"--list", "q.txt", "--color=never"});
  std::vector<std::string> blocks = blocks_of(run.out);
  ASSERT_EQ(blocks.size(), 70000u);
  // The two ends, and the first values beyond a signed and an unsigned 16-bit number.
  for (int i : {0, 32768, 65536, 69999})
    EXPECT_EQ(blocks[i], "  quote " + std::to_string(i) + "\n\n");
}

TEST(List, WithoutAFileListsTheBundledQuotes) {
  TempDir dir;
  Finished run = door_in(dir, {"--list", "--color=never"});
  EXPECT_EQ(run.exit_code, 0);
  // A lower bound, so the bundled collection can change in size without breaking the test.
  EXPECT_GT(blocks_of(run.out).size(), 50u);
  EXPECT_EQ(run.out.find("PRESS ANY KEY"), std::string::npos);
}

TEST(List, ErrorsExitOne) {
  TempDir dir;
  dir.write("q.txt", "quote\n");
  Finished missing = door_in(dir, {"--list", "missing.txt"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "quote-door: --list missing.txt: not found\n");
  // The indented "*" must count as a separator as well; taken as text, it would be listed as a
  // quote.
  dir.write("none.txt", "*\n\n  *\n");
  Finished none = door_in(dir, {"--list", "none.txt"});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "quote-door: --list none.txt: no quote in it\n");
}

TEST(List, AWriteErrorExitsOne) {
  // Needs a device whose every write fails for lack of room, which not every system has.
  if (!testing_support::HasFullDevice) GTEST_SKIP() << "no device that is always full here";
  TempDir dir;
  dir.write("q.txt", "quote\n");
  Finished full = sysop_support::door_to_full_disk(dir, "--list q.txt");
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_NE(full.err.find("--list: cannot write to standard output"), std::string::npos)
      << full.err;
}

}  // namespace
