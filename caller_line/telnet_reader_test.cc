// SPDX-License-Identifier: MIT
// The door's reader of a BBS's telnet, on every system: its table of rows,
// malformed input included, read by itself and through the key reader.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "caller_line/key_reader.h"
#include "caller_line/telnet.h"
#include "caller_line/telnet_reader.h"

namespace {

using namespace std::string_literals;

// Feeds raw line bytes to door::TelnetReader and compares the data that comes out with what a
// table expects, first in whole reads and then byte by byte. A second table sends bytes through
// door::Telnet into door::KeyReader, checking both the key and how many raw bytes it used up. The
// last test covers the other direction, where data bytes of 255 are doubled on their way out.
const std::string Iac = "\xff", Se = "\xf0", Sb = "\xfa";
// The s suffix keeps the NUL after 0x18, at which a plain C string would end; Ttype is thus 10
// bytes. The literal is split because \x takes every hex digit that follows, and the A of ANSI is
// one.
const std::string Nop = "\xff\xf1", Ttype =
                                        "\xff\xfa\x18\x00"
                                        "ANSI\xff\xf0"s;

// reads and data run in parallel: data[i] is what reads[i] alone gives, empty when all its bytes
// belong to telnet.
struct Row {
  const char *what;
  std::vector<std::string> reads;
  std::vector<std::string> data;  // what each read gives
};

// Most rows end in an x after the telnet bytes, which shows that the reader is back in its Data
// state. In "\xff\xfd\xffx" the second 255 is taken as the option, so x is data and not a command.
const Row Rows[] = {
    {"plain bytes are data", {"abc"}, {"abc"}},
    {"IAC IAC is the data byte 255",
     {"a\xff\xff"
      "b"},
     {"a\xff"
      "b"}},
    {"each verb's negotiation is 3 bytes, no data",
     {"\xff\xfb\x01\xff\xfc\x01\xff\xfd\x03\xff\xfe\x03x"},
     {"x"}},
    {"the option byte may be 255", {"\xff\xfd\xffx"}, {"x"}},
    {"two-byte commands: NOP, AYT, GA, and SE outside a sub-negotiation",
     {Nop + "\xff\xf6\xff\xf9\xff\xf0x"},
     {"x"}},
    {"a command that telnet does not name is 2 bytes too", {"\xff\x41x"}, {"x"}},
    {"a sub-negotiation to its end", {Ttype + "x"}, {"x"}},
    {"IAC IAC within a sub-negotiation is part of it",
     {"\xff\xfa\x18\x00"
      "a\xff\xff"
      "b\xff\xf0x"s},
     {"x"}},
    {"the option of a sub-negotiation may be SE",
     {"\xff\xfa\xf0"
      "abc\xff\xf0x"},
     {"x"}},
    {"a sub-negotiation of 10 KB is no data",
     {Iac + Sb + "\x18" + std::string(10240, 'k') + Iac + Se + "x"},
     {"x"}},
    {"a sub-negotiation never ended holds what follows",
     {"\xff\xfa\x1f"
      "abc",
      "def\r\n"},
     {"", ""}},
    {"IAC and a command within a sub-negotiation end it",
     {"\xff\xfa\x18"
      "ab\xff\xf1x"},
     {"x"}},
    {"IAC and a verb end it, and take their option",
     {"\xff\xfa\x18"
      "ab\xff\xfb\x01x"},
     {"x"}},
    {"IAC SB within one starts another",
     {"\xff\xfa\x18"
      "a\xff\xfa\x1f"
      "b\xff\xf0x"},
     {"x"}},
    {"a negotiation cut between reads", {"\xff", "\xfb", "\x01", "x"}, {"", "", "", "x"}},
    {"IAC IAC cut between reads", {"\xff", "\xff"}, {"", "\xff"}},
    {"a sub-negotiation's end cut between reads",
     {"\xff\xfa\x18"
      "a\xff",
      "\xf0x"},
     {"", "x"}},
    {"CR LF, CR NUL and a lone CR are data", {"\r\n\r\0\rk"s}, {"\r\n\r\0\rk"s}},
};

TEST(TelnetReader, ReadsEachRowOfItsTable) {
  for (const Row &row : Rows) {
    SCOPED_TRACE(row.what);
    // Guards the indexing of row.data below; a mismatch ends the whole test, not just this row.
    ASSERT_EQ(row.reads.size(), row.data.size());
    // One reader serves all reads of a row, so a cut command goes on, but none is shared between
    // rows: the row whose sub-negotiation never ends would swallow the next one's bytes.
    door::TelnetReader reader;
    for (size_t i = 0; i < row.reads.size(); ++i) {
      // Fresh for each read, since read appends.
      std::string data;
      reader.read(row.reads[i], data);
      EXPECT_EQ(data, row.data[i]) << "read " << i;
    }
    // A byte at a time reads the same.
    door::TelnetReader bytewise;
    std::string all, expected;
    for (size_t i = 0; i < row.reads.size(); ++i) {
      expected += row.data[i];
      for (char c : row.reads[i])
        if (auto byte = bytewise.read(static_cast<unsigned char>(c)))
          all += static_cast<char>(*byte);
    }
    EXPECT_EQ(all, expected);
  }
}

// Through the key reader on a BBS's telnet line: the key, and the bytes read
// up to it, so that the rest is left for the BBS whole.
TEST(TelnetReader, TheKeyReaderTakesTheKeyWithItsTelnetAndLeavesTheRest) {
  struct KeyRow {
    const char *what;
    std::string bytes;
    std::optional<unsigned char> key;
    // Counts raw bytes, telnet's included: Nop's 2 and the x make 3, leaving the second command
    // unread.
    size_t used;
  } rows[] = {
      {"a NOP, then the key, then the BBS's command", Nop + "x\xff\xf6next", 'x', 3},
      {"a sub-negotiation, then Enter", Ttype + "\r\n", '\r', Ttype.size() + 1},
      {"IAC IAC is the key 255", "\xff\xff\xff\xf1", 0xff, 2},
      {"the LF of an Enter before the prompt is no key", "\nk", 'k', 2},
      {"commands alone are no key", Nop + Nop + "\xff\xfb", std::nullopt, 6},
  };
  for (const KeyRow &row : rows) {
    SCOPED_TRACE(row.what);
    // Declared before keys, which holds a pointer to it, and so destroyed after it. The callback
    // fails the test if anything is sent.
    door::Telnet telnet(door::Telnet::Mode::Proxy,
                        [](std::string_view) { ADD_FAILURE() << "a BBS's telnet was answered"; });
    door::KeyReader keys(&telnet, true);
    keys.expect_key();
    size_t used = 0;
    EXPECT_EQ(keys.take(row.bytes, false, used), row.key);
    EXPECT_EQ(used, row.used);
  }
}

TEST(TelnetReader, DataSentOnABbssTelnetLineHas255Doubled) {
  // Three bytes of 255 become six, the adjacent pair four of them.
  EXPECT_EQ(door::telnet_escaped("Caf\xff \xff\xff!"), "Caf\xff\xff \xff\xff\xff\xff!");
  EXPECT_EQ(door::telnet_escaped(""), "");
  std::string sent;
  // The callback appends to sent by reference, so sent is declared first and outlives telnet.
  door::Telnet telnet(door::Telnet::Mode::Proxy, [&](std::string_view bytes) { sent += bytes; });
  telnet.send(
      "a\xff"
      "b\r\n");
  // Just the 255 grows; CR LF goes out unchanged.
  EXPECT_EQ(sent,
            "a\xff\xff"
            "b\r\n");
}

}  // namespace
