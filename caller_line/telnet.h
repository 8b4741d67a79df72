// SPDX-License-Identifier: MIT
// The telnet protocol on the caller's line: commands and sub-negotiations
// taken out of what comes in, IAC doubled in what goes out. A BBS's telnet is
// read by the door's own reader on every system; a connection the door serves
// itself is spoken by libtelnet, where the build has it.
#ifndef CALLER_LINE_TELNET_H
#define CALLER_LINE_TELNET_H

#include <functional>
#include <string>
#include <string_view>

#include "caller_line/telnet_reader.h"

struct telnet_t;
union telnet_event_t;

namespace door {

// Loads libtelnet, which only a connection that the door serves needs; false
// with the reason in error when the system has none, or this build serves no
// telnet. A Telnet that serves is made only after it.
bool load_telnet(std::string &error);

class Telnet final : public TelnetInput {
 public:
  enum class Mode {
    // The BBS has negotiated with the client already: its options stand,
    // and nothing is answered or undone. Read by TelnetReader.
    Proxy,
    // quote-door serves the connection itself: it asks for character mode
    // and 8-bit data, and refuses every other option (RFC 1143's Q method,
    // so that negotiation cannot loop).
    Serve,
  };

  // send gets every byte for the line: escaped data and negotiation alike.
  Telnet(Mode mode, std::function<void(std::string_view)> send);
  ~Telnet();
  Telnet(const Telnet &) = delete;
  Telnet &operator=(const Telnet &) = delete;

  // Serve: IAC WILL ECHO, IAC WILL SGA, IAC WILL BINARY, IAC DO BINARY. The
  // answers are read with the keys; nothing waits for them.
  void start();
  // Bytes from the line; appends their data bytes to data.
  void receive(std::string_view bytes, std::string &data) override;
  // Data for the line.
  void send(std::string_view data);

 private:
  static void on_event(telnet_t *, ::telnet_event_t *event, void *self);

  Mode mode_;
  TelnetReader reader_;         // Proxy
  telnet_t *telnet_ = nullptr;  // Serve
  std::function<void(std::string_view)> send_;
  std::string *data_ = nullptr;  // where receive puts data bytes
};

}  // namespace door

#endif
