// SPDX-License-Identifier: MIT
// The address of --connect: a port of this machine's loopback, where a BBS
// listens for the door to connect back. Numeric only: no name is looked up.
#ifndef CALLER_LINE_LOOPBACK_ADDRESS_H
#define CALLER_LINE_LOOPBACK_ADDRESS_H

#include <array>
#include <cstdint>
#include <string>

namespace door {

struct LoopbackAddress {
  bool ipv6 = false;                             // ::1; else ipv4
  std::array<uint8_t, 4> ipv4 = {127, 0, 0, 1};  // within 127.0.0.0/8
  uint16_t port = 0;

  // As the sysop writes it: 127.0.0.1:2000, [::1]:2000.
  std::string shown() const;
  bool operator==(const LoopbackAddress &) const = default;
};

// Reads PORT (127.0.0.1:PORT), A.B.C.D:PORT with A 127, or [::1]:PORT; the
// port from 1 to 65535, in decimal digits. False for anything else.
bool parse_loopback_address(const std::string &text, LoopbackAddress &address);

}  // namespace door

#endif
