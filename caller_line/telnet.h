// SPDX-License-Identifier: MIT
// The telnet protocol on the caller's line: commands and sub-negotiations
// taken out of what comes in, IAC doubled in what goes out. A BBS's telnet is
// read by the door's own reader on every system; a connection the door serves
// itself is spoken by libtelnet, where the build has it.
#ifndef CALLER_LINE_TELNET_H
#define CALLER_LINE_TELNET_H

#include <functional>
#include <optional>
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

  // Serve: IAC WILL ECHO, IAC WILL SGA, IAC WILL BINARY, IAC DO BINARY, and
  // with ask_type IAC DO TTYPE, with ask_size IAC DO NAWS. The answers are
  // read with the keys; only the caller's terminal's are waited for.
  void start(bool ask_type, bool ask_size);
  // Bytes from the line; appends their data bytes to data.
  void receive(std::string_view bytes, std::string &data) override;
  // Data for the line.
  void send(std::string_view data);

  // The client's terminal type (TTYPE IS), its first 40 bytes; empty when
  // none came. type_answered: it came, or the client refused to send one.
  const std::string &terminal_type() const { return terminal_type_; }
  bool type_answered() const { return type_answered_; }
  // The client's window width (NAWS), when it said one other than 0;
  // size_answered as for the type.
  std::optional<int> columns() const { return columns_; }
  bool size_answered() const { return size_answered_; }

 private:
  static void on_event(telnet_t *, ::telnet_event_t *event, void *self);

  Mode mode_;
  TelnetReader reader_;         // Proxy
  telnet_t *telnet_ = nullptr;  // Serve
  std::function<void(std::string_view)> send_;
  std::string *data_ = nullptr;  // where receive puts data bytes
  bool asked_type_ = false;      // served, the type was asked for
  std::string terminal_type_;
  bool type_answered_ = false;
  std::optional<int> columns_;
  bool size_answered_ = false;
};

}  // namespace door

#endif
