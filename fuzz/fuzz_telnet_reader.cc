// SPDX-License-Identifier: MIT
// The door's reader of a BBS's telnet against libtelnet's reading in proxy
// mode: the same well-formed telnet stream, cut into reads at any points,
// must give the same data bytes, and through the key reader the same keys
// with the same bytes used up at each.
//
// The input is a mode byte (bit 0: odd reads fall within the guard on Enter),
// then tokens, each a kind byte and its bytes: a data byte (255 sent as IAC
// IAC), a negotiation, a two-byte command, a sub-negotiation of up to 255
// bytes, CR LF or CR NUL, or a cut between reads. Compression (options 85 and
// 86), which libtelnet starts by itself, is left out: the reader takes it for
// a sub-negotiation like any other.
#include <cstddef>
// After cstddef: libtelnet's header uses size_t without including it.
#include <libtelnet.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "caller_line/key_reader.h"
#include "caller_line/telnet.h"
#include "caller_line/telnet_reader.h"

namespace {

constexpr char Iac = '\xff', Sb = '\xfa', Se = '\xf0';

[[noreturn]] void fault(const char *what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// libtelnet as a BBS's telnet would be read through it.
class LibtelnetInput : public door::TelnetInput {
 public:
  LibtelnetInput() {
    static const telnet_telopt_t none[] = {{-1, 0, 0}};
    telnet_ = telnet_init(none, on_event, TELNET_FLAG_PROXY, this);
    if (!telnet_) fault("telnet_init failed");
  }
  ~LibtelnetInput() { telnet_free(telnet_); }
  LibtelnetInput(const LibtelnetInput &) = delete;
  LibtelnetInput &operator=(const LibtelnetInput &) = delete;

  void receive(std::string_view bytes, std::string &data) override {
    data_ = &data;
    telnet_recv(telnet_, bytes.data(), bytes.size());
    data_ = nullptr;
  }

 private:
  static void on_event(telnet_t *, telnet_event_t *event, void *self) {
    auto &input = *static_cast<LibtelnetInput *>(self);
    if (event->type == TELNET_EV_DATA && input.data_)
      input.data_->append(event->data.buffer, event->data.size);
    if (event->type == TELNET_EV_SEND) fault("libtelnet answered in proxy mode");
  }

  telnet_t *telnet_;
  std::string *data_ = nullptr;
};

// A well-formed telnet stream out of the fuzzer's bytes, cut into reads.
std::vector<std::string> telnet_reads(const uint8_t *input, size_t size) {
  std::vector<std::string> reads(1);
  size_t at = 0;
  auto next = [&]() -> unsigned char { return at < size ? input[at++] : 0; };
  while (at < size) {
    std::string &read = reads.back();
    switch (next() % 7) {
      case 0:
      case 1: {
        char byte = static_cast<char>(next());
        read += byte;
        if (byte == Iac) read += Iac;
        break;
      }
      case 2:  // IAC WILL, WONT, DO or DONT, and any option
        read += Iac;
        read += static_cast<char>(251 + next() % 4);
        read += static_cast<char>(next());
        break;
      case 3:  // NOP to GA
        read += Iac;
        read += static_cast<char>(241 + next() % 9);
        break;
      case 4: {
        unsigned char option = next();
        if (option == 85 || option == 86) option = 24;
        read += {Iac, Sb, static_cast<char>(option)};
        for (size_t length = next(); length > 0 && at < size; --length) {
          char byte = static_cast<char>(next());
          read += byte;
          if (byte == Iac) read += Iac;
        }
        read += {Iac, Se};
        break;
      }
      case 5:
        read += '\r';
        read += next() & 1 ? '\n' : '\0';
        break;
      case 6:
        reads.emplace_back();
        break;
    }
  }
  return reads;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
  if (size == 0) return 0;
  bool guard_on_odd_reads = input[0] & 1;
  std::vector<std::string> reads = telnet_reads(input + 1, size - 1);

  // The data bytes, read by read.
  door::TelnetReader reader;
  LibtelnetInput libtelnet;
  std::string ours, theirs;
  for (const std::string &read : reads) {
    reader.read(read, ours);
    libtelnet.receive(read, theirs);
    if (ours != theirs) fault("the data bytes differ from libtelnet's");
  }

  // The keys, each read taken up to its key and the rest read again, as the
  // connection leaves the rest on the line for the next wait.
  door::Telnet proxy(door::Telnet::Mode::Proxy,
                     [](std::string_view) { fault("a BBS's telnet was answered"); });
  LibtelnetInput oracle;
  door::KeyReader our_keys(&proxy, true), their_keys(&oracle, true);
  our_keys.expect_key();
  their_keys.expect_key();
  for (size_t i = 0; i < reads.size(); ++i) {
    bool guarded = guard_on_odd_reads && (i & 1);
    std::string_view left = reads[i];
    for (int takes = 0; takes < 10000; ++takes) {
      size_t our_used = 0, their_used = 0;
      std::optional<unsigned char> our_key = our_keys.take(left, guarded, our_used);
      std::optional<unsigned char> their_key = their_keys.take(left, guarded, their_used);
      if (our_key != their_key) fault("a key differs from libtelnet's reading");
      if (our_used != their_used) fault("the bytes used up at a key differ from libtelnet's");
      if (our_used > left.size() || (our_key && our_used == 0)) fault("the bytes used are wrong");
      left.remove_prefix(our_used);
      if (!our_key) break;
    }
    if (!left.empty()) fault("a read was not used up");
  }
  return 0;
}
