// SPDX-License-Identifier: MIT
// The caller's line apart from the program: the key reader on tables of byte
// streams, the connection on a real socket pair, and the screen's buffer.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "caller_line/connection.h"
#include "caller_line/key_reader.h"
#include "caller_line/screen.h"
#include "caller_line/telnet.h"
#include "host/host_services.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr int None = -1;  // a read that gives no key

struct KeyCase {
  const char *what;
  bool telnet;       // a BBS's telnet socket
  bool enter_tails;  // a BBS's caller
  std::string typeahead;
  std::vector<std::string> reads;
  std::vector<int> keys;  // what each read gives
};

const KeyCase KeyCases[] = {
    {"a byte is a key", false, false, "", {"x"}, {'x'}},
    {"the first byte of a read", false, false, "", {"xy"}, {'x'}},
    {"an empty read is none", false, false, "", {"", "k"}, {None, 'k'}},
    {"keys before the wait do not count", false, true, "abc\r", {"k"}, {'k'}},
    {"a lone LF first is the rest of Enter", false, true, "\r", {"\n", "k"}, {None, 'k'}},
    {"so is a NUL", false, true, "\r", {"\0"s, "k"}, {None, 'k'}},
    {"the tail in the key's read", false, true, "", {"\nk"}, {'k'}},
    {"only the first byte can be a tail", false, true, "", {"\n", "\n"}, {None, '\n'}},
    {"CR is a key", false, true, "", {"\r"}, {'\r'}},
    {"a terminal's LF is a key", false, false, "", {"\n"}, {'\n'}},
    {"byte 255 is a key on a plain line", false, false, "", {"\xff"}, {0xff}},
    {"a negotiation is no key", true, true, "", {"\xff\xfb\x01", "k"}, {None, 'k'}},
    {"IAC IAC is the key 255", true, true, "", {"\xff\xff"}, {0xff}},
    {"a command cut between reads", true, true, "", {"\xff", "\xfb", "\x01k"}, {None, None, 'k'}},
    {"a sub-negotiation is no key",
     true,
     true,
     "",
     {"\xff\xfa\x18\x00"
      "ANSI\xff\xf0q"s},
     {'q'}},
    {"typeahead's unfinished command ends after it",
     true,
     true,
     "\xff\xfa\x1f\x00",
     {"\x50\xff\xf0z"s},
     {'z'}},
};

TEST(KeyReader, BytesGiveTheKeysTheyHold) {
  std::string error;
  ASSERT_TRUE(door::load_telnet(error)) << error;
  for (const KeyCase &c : KeyCases) {
    door::Telnet telnet(door::Telnet::Mode::Proxy, [](std::string_view) {});
    door::KeyReader keys(c.telnet ? &telnet : nullptr, c.enter_tails);
    keys.drop(c.typeahead);
    keys.expect_key();
    ASSERT_EQ(c.reads.size(), c.keys.size()) << c.what;
    for (size_t i = 0; i < c.reads.size(); ++i) {
      size_t used = 0;
      std::optional<unsigned char> key = keys.take(c.reads[i], false, used);
      EXPECT_EQ(key ? *key : None, c.keys[i]) << c.what << ", read " << i;
    }
  }
}

// Within the guard after the prompt an Enter is no key, and any other byte is;
// used ends at the key, so that the bytes after it can be left on the line.
TEST(KeyReader, TheGuardTakesEnterForNoKeyAndUsedEndsAtTheKey) {
  struct Step {
    std::string bytes;
    bool guarded;
    int key;
    size_t used;
  };
  struct Case {
    const char *what;
    bool telnet;
    std::vector<Step> steps;
  } cases[] = {
      {"CR LF NUL in the guard, then a key", false, {{"\r\n\0xz"s, true, 'x', 4}}},
      {"a letter in the guard", false, {{"kz", true, 'k', 1}}},
      {"a CR in the guard, its LF after it",
       false,
       {{"\r", true, None, 1}, {"\n", false, None, 1}, {"\r", false, '\r', 1}}},
      {"a CR after the guard", false, {{"\r\n", false, '\r', 1}}},
      {"telnet: a command, then IAC IAC", true, {{"\xff\xf1\xff\xffz", false, 0xff, 4}}},
      {"telnet: CR LF in the guard", true, {{"\r\n", true, None, 2}, {"z", false, 'z', 1}}},
  };
  std::string error;
  ASSERT_TRUE(door::load_telnet(error)) << error;
  for (const Case &c : cases) {
    door::Telnet telnet(door::Telnet::Mode::Proxy, [](std::string_view) {});
    door::KeyReader keys(c.telnet ? &telnet : nullptr, true);
    keys.expect_key();
    for (const Step &step : c.steps) {
      size_t used = 0;
      std::optional<unsigned char> key = keys.take(step.bytes, step.guarded, used);
      EXPECT_EQ(key ? *key : None, step.key) << c.what;
      EXPECT_EQ(used, step.used) << c.what;
    }
  }
}

// A connection on one end of a socket pair; the test is the caller on the other.
class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); }
  void TearDown() override {
    for (int fd : ends)
      if (fd >= 0) close(fd);
  }

  door::Line line(bool door, bool crlf) {
    door::Line made;
    made.in = made.out = ends[0];
    made.door = door;
    made.crlf = crlf;
    return made;
  }
  void type(const std::string &bytes) {
    ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string received() {
    std::string bytes;
    char chunk[4096];
    ssize_t got;
    while ((got = recv(ends[1], chunk, sizeof chunk, MSG_DONTWAIT)) > 0) bytes.append(chunk, got);
    return bytes;
  }
  void hang_up() {
    close(ends[1]);
    ends[1] = -1;
  }

  int ends[2] = {-1, -1};
};

TEST_F(ConnectionTest, SendsLfAsCrLfWhenTheLineAsks) {
  for (bool crlf : {false, true}) {
    door::Connection connection(line(true, crlf));
    connection.send("one\ntwo\n\n");
    EXPECT_EQ(received(), crlf ? "one\r\ntwo\r\n\r\n" : "one\ntwo\n\n");
    EXPECT_FALSE(connection.gone());
  }
}

TEST_F(ConnectionTest, TypeaheadAndTheRestOfEnterAreNoKey) {
  door::Connection connection(line(true, false));
  type("menu choice\r");
  connection.drop_typeahead();
  type("\nk");
  EXPECT_EQ(connection.read_key(), 'k');
}

TEST_F(ConnectionTest, AHangUpIsTheCallerGone) {
  door::Connection connection(line(true, false));
  hang_up();
  EXPECT_EQ(connection.read_key(), HOST_KEY_GONE);
  EXPECT_TRUE(connection.gone());
}

TEST_F(ConnectionTest, OutputToAHungUpCallerStops) {
  door::Connection connection(line(true, false));
  hang_up();
  connection.send("no one reads this\n");
  EXPECT_TRUE(connection.gone());
}

TEST_F(ConnectionTest, TheDeadlineEndsTheKeyWait) {
  door::Line timed = line(true, false);
  auto start = door::Clock::now();
  timed.deadline = start + 100ms;
  door::Connection connection(timed);
  EXPECT_EQ(connection.read_key(), HOST_KEY_TIME_UP);
  auto waited = door::Clock::now() - start;
  EXPECT_GE(waited, 100ms);
  EXPECT_LT(waited, 30s);
  EXPECT_FALSE(connection.gone()) << "the caller is still there";
}

TEST_F(ConnectionTest, ACallerWhoTakesNoOutputIsLetGoAtTheDeadline) {
  door::Line timed = line(true, false);
  auto start = door::Clock::now();
  timed.deadline = start + 100ms;
  door::Connection connection(timed);
  // More than any socket buffer holds, and the caller reads none of it.
  connection.send(std::string(64 << 20, 'x'));
  EXPECT_TRUE(connection.gone());
  auto waited = door::Clock::now() - start;
  EXPECT_GE(waited, 100ms);
  EXPECT_LT(waited, 30s);
}

// The screen holds what the module shows until its key wait, so that a quote
// goes out in one write; past its bound it sends the whole lines at once.
struct Sends : door::Output {
  void send(std::string_view bytes) override { writes.emplace_back(bytes); }
  std::vector<std::string> writes;
};

TEST(Screen, AQuoteGoesOutInOneWriteAndAFloodInWholeLinesAsItComes) {
  constexpr size_t Bound = 16 * 1024;
  // A quote of the largest size, in colour and as UTF-8: one write, at the key wait.
  std::array<std::string, 128> utf8;
  utf8.fill("\xe2\x96\x91");
  Sends quote_out;
  door::Screen quote(quote_out, true, &utf8);
  for (int line = 0; line < 16; ++line) {
    quote.set_color(15);
    quote.put(std::string(75, '\xb0').c_str());
    quote.put('\n');
  }
  quote.put("[ PRESS ANY KEY ]");
  EXPECT_TRUE(quote_out.writes.empty());
  quote.finish();
  EXPECT_EQ(quote_out.writes.size(), 1u);

  // Lines without end: every whole line once past the bound, the line being
  // written kept back, and taken back when asked.
  const std::string line = "The same line again, as a module that never waits shows it.\n";
  Sends flood_out;
  door::Screen flood(flood_out, false, nullptr);
  std::string shown;
  while (shown.size() < 10 * Bound) {
    flood.put(line.c_str());
    shown += line;
  }
  flood.put("[ PROMPT ]");
  ASSERT_FALSE(flood_out.writes.empty());
  std::string sent;
  for (const std::string &write : flood_out.writes) {
    EXPECT_LE(write.size(), Bound + line.size());
    EXPECT_TRUE(write.ends_with('\n'));
    sent += write;
  }
  EXPECT_GE(sent.size(), shown.size() - Bound);
  flood.take_back_line();
  flood.finish();
  sent.clear();
  for (const std::string &write : flood_out.writes) sent += write;
  EXPECT_EQ(sent, shown);

  // One line that never ends goes out as far as it is written.
  Sends long_out;
  door::Screen endless(long_out, false, nullptr);
  for (size_t i = 0; i < 4 * Bound; ++i) endless.put('x');
  size_t sent_bytes = 0;
  for (const std::string &write : long_out.writes) sent_bytes += write.size();
  EXPECT_GE(sent_bytes, 3 * Bound);
}

}  // namespace
