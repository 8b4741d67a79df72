// SPDX-License-Identifier: MIT
// The display of the chosen quote: wrap, indent and colours, as exact streams.
#include <string>

#include "tests/plugin_fixture.h"

namespace {

using testing_support::Stream;

// A word of n characters, all c.
std::string word(size_t n, char c = 'w') { return std::string(n, c); }

// n words of ten characters, joined by spaces.
std::string tens(int n) {
  std::string text;
  // The first word gets no space before it, so six words make 6 * 10 + 5 = 65 columns. Each word
  // has its own letter, which shows in a failure which one moved.
  for (int i = 0; i < n; ++i) text += (i ? " " : "") + word(10, static_cast<char>('a' + i));
  return text;
}

// Feeds the plug-in one-quote files and compares the recorded events with a Stream written by
// hand. The comparison is of whole event lists, so a colour set one character early or late fails,
// as does text sent as a string instead of character by character.
class ShowQuoteTest : public PluginTest {
 protected:
  // Shows the single quote of this file line and returns what followed the file's reading.
  std::vector<recording::Event> show(const std::string &line) {
    run_on(line + "\n");
    return shown();
  }
};

// The space before the hyphens belongs to the attribution: colour 8 is set before it, not after.
TEST_F(ShowQuoteTest, AttributionFromTheMarkerInDarkGrey) {
  EXPECT_EQ(show("Two words -- Anon"), Stream()
                                           .color(15)
                                           .chars("  Two words")
                                           .color(8)
                                           .chars(" -- Anon")
                                           .string("\n")
                                           .prompt()
                                           .events);
}

// Runs of spaces between words shrink to one and those at the end are dropped, so the line is
// rebuilt from its words.
TEST_F(ShowQuoteTest, QuoteWithoutMarkerStaysBrightWhite) {
  EXPECT_EQ(show("Just   words,  here  "),
            Stream().color(15).chars("  Just words, here").string("\n").prompt().events);
}

// The 76 columns leave out the indent of two. Six words and one of ten make 65 + 1 + 10 = 76 and
// fit; a last word of eleven makes 77 and moves down. The tab case also fills the line exactly: 1
// + 73 + 1 + 1 = 76.
TEST_F(ShowQuoteTest, WrapsAtSeventySixColumns) {
  std::string six = tens(6);  // 65 columns
  struct Case {
    const char *what;
    std::string line;
    Stream expected;
  } cases[] = {
      {"exactly 76 columns stay on one line", six + " " + word(10),
       Stream().color(15).chars("  " + six + " " + word(10)).string("\n")},
      {"77 move the last word", six + " " + word(11),
       Stream().color(15).chars("  " + six + "\n  " + word(11)).string("\n")},
      {"a long first word stays on its line", word(80) + " next",
       Stream().color(15).chars("  " + word(80) + "\n  next").string("\n")},
      {"a long later word gets a line of its own", "a " + word(80) + " b",
       Stream().color(15).chars("  a\n  " + word(80) + "\n  b").string("\n")},
      {"a tab is one column", "\t" + word(73) + " b",
       Stream().color(15).chars("  \t" + word(73) + " b").string("\n")},
  };
  for (auto &c : cases) {
    // Without this the events of the earlier cases would still be in the host. The loop variable
    // is not const because prompt() appends to the expected stream in place.
    host.clear();
    EXPECT_EQ(show(c.line), c.expected.prompt().events) << c.what;
  }
}

TEST_F(ShowQuoteTest, ColourChangesBeforeTheBreakOrSpaceAheadOfTheHyphens) {
  // 73 columns and " --" make 76, so the hyphens still fit and only "Anon" wraps; with 74 they
  // make 77 and go down with it. In both cases colour 8 comes before the space or newline ahead of
  // the hyphens.
  std::string fill73 = word(73);
  std::string fill74 = word(74);
  struct Case {
    const char *what;
    std::string line;
    Stream expected;
  } cases[] = {
      {"the hyphens end a line, the attribution starts the next", fill73 + " -- Anon",
       Stream().color(15).chars("  " + fill73).color(8).chars(" --\n  Anon").string("\n")},
      {"the hyphens start the next line", fill74 + " -- Anon",
       Stream().color(15).chars("  " + fill74).color(8).chars("\n  -- Anon").string("\n")},
      {"a quote that begins with the marker", " -- Anon",
       Stream().color(15).chars("  ").color(8).chars("-- Anon").string("\n")},
      {"only the first marker counts", "a -- b -- c",
       Stream().color(15).chars("  a").color(8).chars(" -- b -- c").string("\n")},
  };
  for (auto &c : cases) {
    host.clear();
    EXPECT_EQ(show(c.line), c.expected.prompt().events) << c.what;
  }
}

TEST_F(ShowQuoteTest, HyphensWithoutTheMarkerChangeNoColour) {
  // The marker is two hyphens with a space on each side. Each line here breaks that in one way:
  // nothing after, no space before or after, a third hyphen, or a tab for the space.
  for (const char *line : {"the end --", "a --b", "a-- b", "a --- b", "a\t-- b"}) {
    host.clear();
    show(line);
    EXPECT_EQ(testing_support::count(host, recording::Event::Color, 8), 0) << line;
    EXPECT_EQ(testing_support::count(host, recording::Event::Color, 15), 1) << line;
  }
}

// A line of spaces still counts as a quote, one with no words: the colour, indent and newline are
// sent as usual.
TEST_F(ShowQuoteTest, SpacesOnlyPrintTheIndentAndNewline) {
  EXPECT_EQ(show("     "), Stream().color(15).chars("  ").string("\n").prompt().events);
}

TEST_F(ShowQuoteTest, EveryOtherByteIsAPrintedCharacter) {
  // Single spaces only, since a run of them would be shrunk and the bytes would no longer match.
  // The escape sequence must come out as plain characters, with no Color event.
  std::string bytes = "caf\xe9 \x1b[5m \x01\xff";
  EXPECT_EQ(show(bytes), Stream().color(15).chars("  " + bytes).string("\n").prompt().events);
}

}  // namespace
