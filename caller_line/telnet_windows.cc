// SPDX-License-Identifier: MIT
// Telnet on Windows: a BBS's telnet, read by the door's own reader. This
// build serves no connection itself, libtelnet not being built for it: that
// is refused when it loads, before a Telnet is made.
#include <stdexcept>

#include "caller_line/telnet.h"

namespace door {

namespace {

constexpr const char *NoServing =
    "--telnet=serve: this build of quote-door serves no telnet connection itself "
    "(--telnet=proxy reads a BBS's)";

}  // namespace

bool load_telnet(std::string &error) {
  error = NoServing;
  return false;
}

Telnet::Telnet(Mode mode, std::function<void(std::string_view)> send)
    : mode_(mode), send_(std::move(send)) {
  if (mode_ == Mode::Serve) throw std::logic_error(NoServing);  // load_telnet refused first
}

Telnet::~Telnet() {}

void Telnet::start(bool, bool) {}

void Telnet::receive(std::string_view bytes, std::string &data) { reader_.read(bytes, data); }

void Telnet::send(std::string_view data) { send_(telnet_escaped(data)); }

}  // namespace door
