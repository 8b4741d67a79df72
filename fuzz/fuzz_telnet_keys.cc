// SPDX-License-Identifier: MIT
// Fuzzes the caller's key reader on a telnet line: any bytes, cut into reads
// anywhere (an IAC at the end of a read included), as a BBS's socket or as a
// connection quote-door serves itself.
//
// The input is a mode byte (bit 0: serve the connection; bit 1: the bytes
// before the first cut are type-ahead), then reads, each a length byte and
// that many bytes. The key reported is checked against a reading of the
// telnet stream made here, apart from libtelnet's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "caller_line/key_reader.h"
#include "caller_line/telnet.h"

namespace {

constexpr unsigned char Iac = 255, Sb = 250, Se = 240, Will = 251, Dont = 254;
constexpr unsigned char Compress2 = 86;

[[noreturn]] void fault(const char *what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// The data bytes of a telnet stream, as RFC 854 reads it. Past a sequence
// whose reading the RFC leaves open (IAC and another byte inside a
// sub-negotiation, or a client starting compression) the reading stops, and
// sure is cleared.
struct TelnetReading {
  enum State { Data, Command, Option, SubOption, SubData, SubCommand } state = Data;
  bool sure = true;

  void read(std::string_view bytes, std::string &data) {
    for (unsigned char byte : bytes) {
      if (!sure) return;
      switch (state) {
        case Data:
          if (byte == Iac)
            state = Command;
          else
            data += static_cast<char>(byte);
          break;
        case Command:
          if (byte == Iac) data += static_cast<char>(byte);
          state = byte >= Will && byte <= Dont ? Option : byte == Sb ? SubOption : Data;
          break;
        case Option:
          state = Data;
          break;
        case SubOption:
          sure = byte != Compress2;
          state = SubData;
          break;
        case SubData:
          if (byte == Iac) state = SubCommand;
          break;
        case SubCommand:
          sure = byte == Se || byte == Iac;
          state = byte == Se ? Data : SubData;
          break;
      }
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
  static bool loaded = [] {
    std::string error;
    if (!door::load_telnet(error)) fault(error.c_str());
    return true;
  }();
  if (size == 0 || !loaded) return 0;
  bool serve = input[0] & 1;
  bool typed_ahead = input[0] & 2;
  std::vector<std::string_view> reads;
  for (size_t at = 1; at < size;) {
    size_t length = std::min<size_t>(input[at], size - at - 1);
    reads.emplace_back(reinterpret_cast<const char *>(input + at + 1), length);
    at += 1 + length;
  }

  size_t sent = 0;
  door::Telnet telnet(serve ? door::Telnet::Mode::Serve : door::Telnet::Mode::Proxy,
                      [&](std::string_view bytes) { sent += bytes.size(); });
  if (serve) telnet.start(false, false);  // the opening without TTYPE and NAWS
  size_t asked = sent;
  door::KeyReader keys(&telnet, true);
  TelnetReading reading;
  std::string data;

  size_t commands = 0;  // IACs the client sent
  auto count_commands = [&](std::string_view bytes) {
    for (char c : bytes) commands += static_cast<unsigned char>(c) == Iac;
  };
  size_t first = 0;
  if (typed_ahead && !reads.empty()) {
    count_commands(reads[0]);
    keys.drop(reads[0]);
    reading.read(reads[0], data);
    data.clear();
    first = 1;
  }
  keys.expect_key();
  bool tail_possible = true;
  std::optional<unsigned char> expected;
  for (size_t i = first; i < reads.size(); ++i) {
    size_t used = 0;
    std::optional<unsigned char> key = keys.take(reads[i], false, used);
    if (key ? used == 0 || used > reads[i].size() : used != reads[i].size())
      fault("the bytes used are not those up to the key");
    reads[i] = reads[i].substr(0, used);
    reading.read(reads[i], data);
    for (char c : data) {
      auto byte = static_cast<unsigned char>(c);
      bool tail = tail_possible && (byte == '\n' || byte == '\0');
      tail_possible = false;
      if (!tail && !expected) expected = byte;
    }
    data.clear();
    count_commands(reads[i]);
    if (reading.sure && key != expected) fault("the key reported is not the first key sent");
    if (key) break;
  }
  // Each command the client sends gets one answer at most: negotiation cannot loop.
  if (sent - asked > 3 * commands) fault("more was said than the client's commands ask for");
  if (!serve && sent != 0) fault("a BBS's negotiation was answered");
  return 0;
}
