// SPDX-License-Identifier: MIT
// Telnet on Windows: this build has none, libtelnet not being built for it. A
// line that would serve or read telnet is refused when it loads, before a
// Telnet is made; a BBS's telnet socket is served as a raw line.
#include <stdexcept>

#include "caller_line/telnet.h"

namespace door {

namespace {

constexpr const char *NoTelnet = "--telnet: this build of quote-door has no telnet";

}  // namespace

bool load_telnet(std::string &error) {
  error = NoTelnet;
  return false;
}

bool telnet_built() { return false; }

// Never reached: load_telnet refused first. So are the other members.
Telnet::Telnet(Mode, std::function<void(std::string_view)> send)
    : telnet_(nullptr), send_(std::move(send)) {
  throw std::logic_error(NoTelnet);
}

Telnet::~Telnet() {}

void Telnet::start(bool, bool) {}

void Telnet::receive(std::string_view, std::string &) {}

void Telnet::send(std::string_view) {}

}  // namespace door
