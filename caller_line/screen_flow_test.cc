// SPDX-License-Identifier: MIT
// What a caller's screen gets: the plug-in's lines re-flowed within narrow
// widths, code page 437 in each character set, and the terminal's answers
// to the probe picked out of the keys.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "caller_line/charset.h"
#include "caller_line/key_reader.h"
#include "caller_line/screen.h"

namespace {

using namespace std::string_literals;

struct Sends : door::Output {
  void send(std::string_view bytes) override { sent += bytes; }
  std::string sent;
};

const std::string Prompt = "[ PRESS ANY KEY ]";
const std::string PromptLine = "\n" + std::string(31, ' ');

// The calls the plug-in makes for a quote and its prompt, and the host's at
// the key wait: each line's bytes, a colour change at each '\x01N'.
std::string shown(int columns, const std::string &text, bool color = false) {
  Sends out;
  door::Screen screen(out, color, nullptr, columns);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x01')
      screen.set_color(static_cast<uint8_t>(text[++i] - 'a'));
    else
      screen.put(static_cast<unsigned char>(text[i]));
  }
  screen.centre_line();
  screen.flush();
  return out.sent;
}

const std::string Carpenter =
    "  Measure twice, cut once: the board you cut too short is always the one you\n"
    "  needed most. -- A carpenter\n";

TEST(LineFlow, LinesAreReflowedWithinTheWidthUnderTheirIndent) {
  struct Case {
    const char *what;
    int columns;
    std::string text;
    std::string expected;
  } cases[] = {
      {"80 columns: as written", 80, Carpenter + PromptLine + Prompt,
       Carpenter + PromptLine + Prompt},
      {"78 columns: as written", 78, Carpenter + PromptLine + Prompt,
       Carpenter + PromptLine + Prompt},
      {"unknown: as written", 0, Carpenter + PromptLine + Prompt, Carpenter + PromptLine + Prompt},
      {"40 columns: the indent kept, the prompt centred", 40, Carpenter + PromptLine + Prompt,
       "  Measure twice, cut once: the board you\n"
       "  cut too short is always the one you\n"
       "  needed most. -- A carpenter\n"
       "\n" +
           std::string(11, ' ') + Prompt},
      {"64 columns: the prompt's indent fits, and is centred", 64, Carpenter + PromptLine + Prompt,
       "  Measure twice, cut once: the board you cut too short is always\n"
       "  the one you\n"
       "  needed most. -- A carpenter\n"
       "\n" +
           std::string(23, ' ') + Prompt},
      {"a prompt wider than the width is re-flowed, not centred", 10, PromptLine + Prompt,
       "\n[ PRESS\nANY KEY ]"},
      {"a word wider than a row is cut at the width", 10, "  abcdefghijklmnopqrstuvwxyz end\n",
       "  abcdefgh\n  ijklmnop\n  qrstuvwx\n  yz end\n"},
      {"one column: an indent that leaves less than half is dropped", 1, "  ab c\n", "a\nb\nc\n"},
      {"a quote's own ESC counts as a column", 6, "  \x1b[5mhi\n", "  \x1b[5m\n  hi\n"},
      {"spaces between words stay when they fit", 20, "  a   b\n", "  a   b\n"},
  };
  for (const Case &c : cases) EXPECT_EQ(shown(c.columns, c.text), c.expected) << c.what;
}

TEST(LineFlow, ColourChangesKeepTheirPlaceAmongTheWords) {
  // Colour 15, the indent, the quote, colour 8 before the attribution's space.
  std::string quote = "\x01p  Be brief.\x01i -- Anon\n";
  EXPECT_EQ(shown(12, quote, true), "\x1b[1;37m  Be brief.\n  \x1b[1;30m-- Anon\n");
  EXPECT_EQ(shown(40, quote, true), "\x1b[1;37m  Be brief.\x1b[1;30m -- Anon\n");
  EXPECT_EQ(shown(80, quote, true), "\x1b[1;37m  Be brief.\x1b[1;30m -- Anon\n");
  // The prompt's colours are kept, its spaces replaced by the centring's.
  std::string prompt = PromptLine +
                       "\x01h[ \x01"
                       "ePRESS ANY KEY\x01h ]";
  EXPECT_EQ(shown(40, prompt, true),
            "\n" + std::string(11, ' ') + "\x1b[0;37m[ \x1b[0;31mPRESS ANY KEY\x1b[0;37m ]");
}

TEST(LineFlow, AFloodStillGoesOutInWholeLinesWithinTheWidth) {
  Sends out;
  door::Screen screen(out, false, nullptr, 40);
  const std::string line = "The same words again, as a module that never waits shows them.\n";
  for (int i = 0; i < 2000; ++i) screen.put(line.c_str());
  ASSERT_FALSE(out.sent.empty()) << "nothing was sent before the key wait";
  EXPECT_LE(out.sent.size(), 2000 * line.size());
  EXPECT_TRUE(out.sent.ends_with('\n'));
  size_t start = 0;
  for (size_t end; (end = out.sent.find('\n', start)) != std::string::npos; start = end + 1)
    ASSERT_LE(end - start, 40u) << out.sent.substr(start, end - start);
}

TEST(Charsets, CodePage437GoesOutInTheCallersSet) {
  std::array<std::string, 128> ascii;
  door::cp437_to_ascii(ascii);
  std::array<std::string, 128> utf8;
  ASSERT_TRUE(door::cp437_to_utf8(utf8));
  // Å ö ½ ░▒▓ ± ┌─┐ │ █ ß, and the no-break space.
  const std::string quote = "\x8f\x94\xab\xb0\xb1\xb2\xf1\xda\xc4\xbf\xb3\xdb\xe1\xff.";
  struct Case {
    const char *what;
    const std::array<std::string, 128> *table;
    std::string expected;
  } cases[] = {
      {"code page 437 as it is", nullptr, quote},
      {"UTF-8", &utf8, "Å\u00f6½░▒▓±┌─┐│█ß\u00a0."},
      {"ASCII stand-ins", &ascii, "Ao?###?+-+|#ss ."},
  };
  for (const Case &c : cases) {
    Sends out;
    door::Screen screen(out, false, c.table);
    screen.put(quote.c_str());
    screen.flush();
    EXPECT_EQ(out.sent, c.expected) << c.what;
  }
  // Every stand-in is plain printable ASCII.
  for (const std::string &stand_in : ascii) {
    ASSERT_FALSE(stand_in.empty());
    for (char c : stand_in) EXPECT_TRUE(c >= ' ' && c <= '~') << stand_in;
  }
}

TEST(Charsets, TerminalTypesSayTheirSet) {
  using door::Charset;
  struct Case {
    std::string type;
    Charset charset;
  } cases[] = {
      {"xterm", Charset::Utf8},
      {"XTERM-256COLOR", Charset::Utf8},
      {"screen.xterm-256color", Charset::Utf8},
      {"tmux-256color", Charset::Utf8},
      {"linux", Charset::Utf8},
      {"rxvt-unicode-256color", Charset::Utf8},
      {"ansi", Charset::Cp437},
      {"ANSI-BBS", Charset::Cp437},
      {"syncterm", Charset::Cp437},
      {"vt100", Charset::Cp437},
      {"xtermish", Charset::Cp437},
      {"", Charset::Cp437},
      {"sterm", Charset::Cp437},
      {std::string(10000, 'x'), Charset::Cp437},
  };
  for (const Case &c : cases)
    EXPECT_EQ(door::charset_of_terminal(c.type), c.charset) << c.type.substr(0, 40);
}

// The key reader after a probe: the terminal's reports, however late, long
// or split, are no key; an ESC that starts no report is one, and what
// follows it is left on the line.
TEST(ProbeReports, AreNoKeyAndAnEscapeStillIsOne) {
  struct Case {
    const char *what;
    bool probed;
    std::vector<std::string> reads;
    int key;      // of the last read; -1 for none
    size_t used;  // of the last read
  } cases[] = {
      {"a late report, then a key",
       true,
       {"\x1b[12;40R"
        "k"},
       'k',
       9},
      {"a report split over reads", true, {"\x1b[12", ";4", "0R", "k"}, 'k', 1},
      {"a report 10 KB long",
       true,
       {"\x1b[" + std::string(10000, '7') +
        ";1R"
        "k"},
       'k',
       10006},
      {"half a report, then a key", true, {"\x1b[12;", "x"}, 'x', 1},
      {"an arrow: the ESC is the key", true, {"\x1b[A"}, 0x1b, 1},
      {"ESC ESC: the first", true, {"\x1b\x1b[1;1R"}, 0x1b, 1},
      {"an ESC held from the read before", true, {"\x1b", "x"}, 0x1b, 0},
      {"a report with no probe is keys", false, {"\x1b[1;1R"}, 0x1b, 1},
  };
  for (const Case &c : cases) {
    door::KeyReader keys(nullptr, true);
    if (c.probed) keys.swallow_reports();
    keys.expect_key();
    std::optional<unsigned char> key;
    size_t used = 0;
    for (const std::string &read : c.reads) {
      ASSERT_FALSE(key) << c.what << ": a key before the last read";
      key = keys.take(read, false, used);
    }
    EXPECT_EQ(key ? *key : -1, c.key) << c.what;
    EXPECT_EQ(used, c.used) << c.what;
  }
  // A lone ESC is held, and is the key once nothing follows it.
  door::KeyReader keys(nullptr, true);
  keys.swallow_reports();
  size_t used = 0;
  EXPECT_FALSE(keys.take("\x1b", false, used));
  EXPECT_TRUE(keys.escape_held());
  EXPECT_EQ(keys.held_escape(), 0x1b);
  EXPECT_FALSE(keys.escape_held());
}

}  // namespace
