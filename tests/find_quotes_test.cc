// SPDX-License-Identifier: MIT
// quote-door's finding tools: runs, --list and --check limited by --match,
// --ignore-case, --short and --long, --list --pick N, several files, and the
// errors of each.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "recording_host/shown.h"
#include "tests/sysop_support.h"

namespace {

using recording::Prompt;
using sysop_support::door_in;
using sysop_support::shown;
using testing_support::Finished;
using testing_support::TempDir;

// Runs quote-door on one file of five quotes and checks what its filters let through, what it says
// on standard error and how it exits. The fixture writes that file and three configuration files;
// run() adds the options of a plain run, while tests of listing, checking and several files call
// door_in with arguments of their own. Expected numbers, lengths and line numbers follow from
// Quotes, so a change there shifts them throughout. A run whose filter leaves nothing still exits
// 0, a listing that finds nothing exits 1, and bad arguments exit 2.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Quote 0 spans two lines, quote 2 is exactly 20 bytes, quote 3 holds code
// page 437 bytes, quote 4 has a line left out for want of room: 1,163 bytes
// held, and its 51 do not fit.
const std::string Quotes =
    "Measure twice,\ncut once.\n-- A Carpenter\n*\n"
    "Short one. -- Anon\n*\n"
    "Exactly twenty bytes\n*\n"
    "Caf\x82 au lait -- \x90mile\n*\n" +
    std::string(290, 'x') + "\n" + std::string(290, 'x') + "\n" + std::string(290, 'x') + "\n" +
    std::string(290, 'x') + "\n" + "lost words " + std::string(40, 'y') + "\n" + "kept\n";

// With line ends joined as single spaces, the five quotes are 39, 18, 20, 21 and 1,168 bytes long.
// The limits of --short and --long in the tests are chosen against these lengths, 19 and 20 lying
// on either side of an edge.
class FindQuotesTest : public ::testing::Test {
 protected:
  // Patterns of code page 437 bytes come from a configuration file, which
  // takes bytes as they are, where Windows hands a program only what UTF-8
  // can spell.
  void SetUp() override {
    path = dir.write("q.txt", Quotes);
    // The pattern holds the byte as it stands in quote 3, so it matches without folding.
    dir.write("byte.conf", "match = Caf\x82\n");
    // Folding is on, yet the byte 0x90 has to match itself unchanged.
    dir.write("folded.conf", "match = \x90mile\nignore-case = yes\n");
    // Quote 3 has 0x82 where this pattern has 0x90. Folding makes "caf" match "Caf", but the last
    // byte still differs, so no quote passes.
    dir.write("capital.conf", "match = caf\x90\nignore-case = yes\n");
  }

  // A row that wants a configuration file must give --config as its first argument; otherwise
  // --no-config goes in front, so that no settings from elsewhere change the result. The first
  // argument is read unchecked, so args must not be empty.
  Finished run(std::vector<std::string> args) const {
    if (args[0] != "--config") args.insert(args.begin(), "--no-config");
    args.insert(args.end(), {"--color=never", "--no-wait", "--file", "q.txt"});
    return door_in(dir, args);
  }

  TempDir dir;
  std::string path;
};

// A filter is applied to the quote as it is shown, lines joined and attribution included, which is
// why a pattern can span a line end. An empty expected text stands for any of the four quotes of
// at most 160 bytes, since each of them holds an "e"; quote 4 holds one too, in "kept", but is too
// long.
TEST_F(FindQuotesTest, ARunShowsOnlyAQuoteThatPasses) {
  // The 51-byte line is missing here: 1,163 bytes, a space and 51 more would make 1,215, which
  // does not fit, while a space and "kept" make 1,168, which does. A later, shorter line is thus
  // still taken after one was left out.
  const std::string Fifth = std::string(290, 'x') + " " + std::string(290, 'x') + " " +
                            std::string(290, 'x') + " " + std::string(290, 'x') + " kept";
  struct Row {
    const char *what;
    std::vector<std::string> args;
    std::string shown;  // the one quote that passes
  } rows[] = {
      {"a pattern across the joined lines",
       {"--match", "twice, cut once"},
       "Measure twice, cut once. -- A Carpenter"},
      {"a pattern in the attribution", {"--match", "-- Anon$"}, "Short one. -- Anon"},
      {"an ASCII letter folded", {"--match", "^SHORT", "--ignore-case"}, "Short one. -- Anon"},
      {"a code page 437 byte", {"--config", "byte.conf"}, "Caf\x82 au lait -- \x90mile"},
      {"a byte kept as it is", {"--config", "folded.conf"}, "Caf\x82 au lait -- \x90mile"},
      {"the line after the room", {"--match", "kept$"}, Fifth},
      {"at most 20 bytes, and 18", {"--short=20", "--match", "bytes"}, "Exactly twenty bytes"},
      {"more than 19 bytes", {"--long=19", "--match", "twenty"}, "Exactly twenty bytes"},
      {"at most the default 160", {"--short", "--match", "e"}, ""},
  };
  for (const Row &row : rows) {
    // Several runs, each a new draw: only the passing quote ever shows.
    for (int i = 0; i < 4; ++i) {
      Finished end = run(row.args);
      EXPECT_EQ(end.exit_code, 0) << row.what << ": " << end.err;
      EXPECT_EQ(end.err, "") << row.what;
      if (row.shown.empty())
        EXPECT_TRUE(shown(end) == "Measure twice, cut once. -- A Carpenter" ||
                    shown(end) == "Short one. -- Anon" || shown(end) == "Exactly twenty bytes" ||
                    shown(end) == "Caf\x82 au lait -- \x90mile")
            << row.what << ": " << shown(end);
      else
        EXPECT_EQ(shown(end), row.shown) << row.what;
    }
  }
}

// The caller must get the prompt even when there is nothing to show, so the output is exactly
// Prompt and the exit code 0, with the reason on standard error alone. "lost words" shows that the
// filter sees only the text held, and --short=19 with --long=20 asks for at most 19 and more than
// 20 bytes at once, which no quote can meet.
TEST_F(FindQuotesTest, AFilterThatLeavesNothingShowsThePromptAndSaysWhy) {
  struct Row {
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {{"--match", "carpenter"},
       "quote-door: no quote shown: q.txt: none of its 5 quotes passes --match 'carpenter'\n"},
      // Not folded: E acute is no capital of e acute, in code page 437 or ASCII.
      {{"--config", "capital.conf"},
       "quote-door: no quote shown: q.txt: none of its 5 quotes passes --match 'caf\x90' "
       "--ignore-case\n"},
      {{"--match", "lost words"},
       "quote-door: no quote shown: q.txt: none of its 5 quotes passes --match 'lost words'\n"},
      {{"--short=19", "--long=20"},
       "quote-door: no quote shown: q.txt: none of its 5 quotes passes --short=19 --long=20\n"},
  };
  for (const Row &row : rows) {
    Finished end = run(row.args);
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.out, Prompt) << row.err;
    EXPECT_EQ(end.err, row.err);
  }
}

// An unclosed group and a range running backwards both stop the program before any output, prompt
// included.
TEST_F(FindQuotesTest, APatternThatDoesNotCompileIsABadValue) {
  for (const char *pattern : {"a(", "[z-a]"}) {
    Finished end = run({"--match", pattern});
    EXPECT_EQ(end.exit_code, 2) << pattern;
    EXPECT_EQ(end.out, "") << pattern;
    std::string said = "quote-door: --match '" + std::string(pattern) + "': ";
    EXPECT_TRUE(end.err.starts_with(said)) << end.err;
    // The 1 is the line end, so at least one byte of reason must stand between the prefix and it.
    // The wording itself is left open.
    EXPECT_GT(end.err.size(), said.size() + 1) << "no reason given: " << end.err;
    EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
  }
  Finished end = run({"--short=x"});
  EXPECT_EQ(end.exit_code, 2);
  EXPECT_NE(end.err.find("'--short'"), std::string::npos) << end.err;
}

// A pick with a filter is the first passing quote from N on, else the first:
// each N shows one quote, the same every time.
TEST_F(FindQuotesTest, APickWithAFilterIsTheFirstPassingQuoteFromIt) {
  const std::string Carpenter = "Measure twice, cut once. -- A Carpenter";
  const std::string Twenty = "Exactly twenty bytes";
  // Quotes 0 and 2 pass. Pick 1 moves on to 2, picks 3 and 4 find nothing further on and fall back
  // to 0, and pick 5, one past the last quote, does the same instead of failing as it would with
  // --list.
  const std::string Expected[] = {Carpenter, Twenty, Twenty, Carpenter, Carpenter, Carpenter};
  for (int pick = 0; pick < 6; ++pick) {
    Finished end = run({"--match", "(twice|twenty)", "--pick", std::to_string(pick)});
    EXPECT_EQ(shown(end), Expected[pick]) << pick;
  }
}

// The log's number of the quote a filtered run showed is the number that
// --list --pick shows it under.
TEST_F(FindQuotesTest, ListPickShowsTheQuoteTheLogNumbers) {
  std::string log = (dir.path() / "door.log").string();
  Finished end = run({"--match", "au lait", "--log", log});
  ASSERT_EQ(end.exit_code, 0) << end.err;
  std::string line = read_file(log);
  std::vector<std::string> fields;
  // Splits at tabs and at the line end alike, so the last field is closed by the newline. A second
  // log line would add fields of its own, so the count of six also shows that the run logged once.
  for (size_t at = 0, tab; (tab = line.find_first_of("\t\n", at)) != std::string::npos;
       at = tab + 1)
    fields.push_back(line.substr(at, tab - at));
  // Has to stop the test on failure, since fields[4] is read next.
  ASSERT_EQ(fields.size(), 6u) << line;
  EXPECT_EQ(fields[4], "3");
  // The listing gets no --match: the logged number counts all quotes of the file, not just those
  // that passed, where this one would have been number 0.
  Finished listed =
      door_in(dir, {"--no-config", "--color=never", "--list", "q.txt", "--pick", fields[4]});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_EQ(listed.out, "--- quote 3 (line 9) ---\n  Caf\x82 au lait -- \x90mile\n\n");
  EXPECT_EQ(listed.err, "");
}

// Listed quotes keep the numbers and line numbers they have in the whole file. Unlike in a run,
// --pick does not move on to the next passing quote here: quote 2 failing the filter is an error,
// even though quote 1 passes.
TEST_F(FindQuotesTest, ListAndCheckTakeTheFilters) {
  struct Row {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  } rows[] = {
      {{"--list", "q.txt", "--match", "^(Short|Exactly)"},
       "--- quote 1 (line 5) ---\n  Short one. -- Anon\n\n"
       "--- quote 2 (line 7) ---\n  Exactly twenty bytes\n\n",
       "",
       0},
      {{"--list", "q.txt", "--pick", "1", "--match", "Short"},
       "--- quote 1 (line 5) ---\n  Short one. -- Anon\n\n",
       "",
       0},
      {{"--list", "q.txt", "--pick", "2", "--match", "Short"},
       "",
       "quote-door: --list q.txt: quote 2 does not pass --match 'Short'\n",
       1},
      {{"--list", "q.txt", "--pick", "5"},
       "",
       "quote-door: --list q.txt: no quote 5 in it, which holds 5 quotes, numbered from 0\n",
       1},
      {{"--list", "q.txt", "--match", "nowhere"},
       "",
       "quote-door: --list q.txt: none of its 5 quotes passes --match 'nowhere'\n",
       1},
  };
  for (const Row &row : rows) {
    std::vector<std::string> args = {"--no-config", "--color=never"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    Finished end = door_in(dir, args);
    // The label is the fourth argument, so each row needs at least four.
    EXPECT_EQ(end.out, row.out) << row.args[3];
    EXPECT_EQ(end.err, row.err);
    EXPECT_EQ(end.exit_code, row.status);
  }
  // Quotes 1 and 2, of 18 and 20 bytes, pass; quote 3 misses by one byte at 21. Without a number
  // the option is reported with its default, 160, and only quote 4 is over it.
  Finished check = door_in(dir, {"--no-config", "--check", "q.txt", "--short=20"});
  EXPECT_NE(check.out.find("q.txt: 5 quotes, 2 passing --short=20;"), std::string::npos)
      << check.out;
  check = door_in(dir, {"--no-config", "--check", "q.txt", "--short"});
  EXPECT_NE(check.out.find("q.txt: 5 quotes, 4 passing --short=160;"), std::string::npos)
      << check.out;
}

// No filter is on the command line, so what passes is decided by the file's keys alone: "^short"
// needs the folding to match "Short one.", whose 18 bytes are within the 20.
TEST_F(FindQuotesTest, TheFiltersAreKeysOfTheConfigurationFile) {
  std::string conf =
      dir.write("quote-door.conf", "file = q.txt\nmatch = ^short\nignore-case = yes\nshort = 20\n");
  Finished end = door_in(dir, {"--config", conf, "--color=never", "--no-wait"});
  EXPECT_EQ(end.exit_code, 0) << end.err;
  EXPECT_EQ(shown(end), "Short one. -- Anon");
  EXPECT_EQ(end.err, "");
}

// Of several files, only those holding a quote that passes are drawn, each
// by its count of them, a percentage holding still.
TEST_F(FindQuotesTest, SeveralFilesAreDrawnByTheirPassingQuotes) {
  dir.write("other.txt", "Nothing here -- A\n*\nNor here\n");
  dir.write("more.txt", "Measure again -- B\n");
  const std::string Said = "quote-door: ";
  struct Row {
    std::vector<std::string> args;
    std::vector<std::string> shown;  // any of these
    std::string err;
  } rows[] = {
      {{"--file", "q.txt", "--file", "50%:other.txt", "--match", "^Measure"},
       {"Measure twice, cut once. -- A Carpenter"},
       Said + "other.txt: no quote in it passes --match '^Measure'; left out of the draw\n"},
      {{"--file", "other.txt", "--file", "more.txt", "--file", "q.txt", "--match", "^Measure"},
       {"Measure twice, cut once. -- A Carpenter", "Measure again -- B"},
       Said + "other.txt: no quote in it passes --match '^Measure'; left out of the draw\n"},
      {{"--file", "other.txt", "--file", "more.txt", "--match", "nowhere"},
       {""},
       Said + "other.txt: no quote in it passes --match 'nowhere'; left out of the draw\n" + Said +
           "more.txt: no quote in it passes --match 'nowhere'; left out of the draw\n" + Said +
           "no quote shown: none of the 2 quote files holds a quote that passes --match "
           "'nowhere'\n"},
  };
  for (const Row &row : rows) {
    std::vector<std::string> args = {"--no-config", "--color=never", "--no-wait"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    // Collects the distinct results, so that the size check below proves each allowed quote turned
    // up, not merely that nothing else did. For the last row the one result is the empty text of a
    // run without a quote.
    std::vector<std::string> seen;
    for (int i = 0; i < 12; ++i) {
      Finished end = door_in(dir, args);
      EXPECT_EQ(end.exit_code, 0);
      EXPECT_EQ(end.err, row.err);
      std::string quote = shown(end);
      EXPECT_NE(std::find(row.shown.begin(), row.shown.end(), quote), row.shown.end()) << quote;
      if (std::find(seen.begin(), seen.end(), quote) == seen.end()) seen.push_back(quote);
    }
    // Each of two equally likely quotes missing from 12 draws: 1 in 2,048.
    EXPECT_EQ(seen.size(), row.shown.size());
  }
  // A number means nothing across two files, so this is a mistake in the arguments, exit code 2,
  // not a quote that could not be found.
  Finished end = door_in(
      dir, {"--no-config", "--file", "q.txt", "--list", "q.txt", "other.txt", "--pick", "1"});
  EXPECT_EQ(end.exit_code, 2);
  EXPECT_NE(end.err.find("name one, as --list FILE --pick N"), std::string::npos) << end.err;
}

}  // namespace
