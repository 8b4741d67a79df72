// SPDX-License-Identifier: MIT
// Reading and showing the address of --connect.
#include "caller_line/loopback_address.h"

#include <charconv>
#include <string_view>

namespace door {

namespace {

// Decimal digits alone, from low to high.
bool decimal(std::string_view text, unsigned low, unsigned high, unsigned &value) {
  // Five digits are enough for 65535, the largest bound passed in, and keep from_chars from
  // overflowing. Leading zeros count: 00080 reads as 80, 000080 is refused.
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value >= low && value <= high;
}

bool parse_ipv4(std::string_view text, std::array<uint8_t, 4> &bytes) {
  for (size_t part = 0; part < 4; ++part) {
    // The last part takes all the text left, so in 127.0.0.1.5 it is "1.5", which fails on its
    // dot.
    size_t dot = part < 3 ? text.find('.') : text.size();
    unsigned value = 0;
    if (dot == std::string_view::npos || dot > 3 || !decimal(text.substr(0, dot), 0, 255, value))
      return false;
    bytes[part] = static_cast<uint8_t>(value);
    text.remove_prefix(part < 3 ? dot + 1 : dot);
  }
  return bytes[0] == 127;
}

}  // namespace

std::string LoopbackAddress::shown() const {
  std::string host = ipv6 ? "[::1]"
                          : std::to_string(ipv4[0]) + "." + std::to_string(ipv4[1]) + "." +
                                std::to_string(ipv4[2]) + "." + std::to_string(ipv4[3]);
  return host + ":" + std::to_string(port);
}

bool parse_loopback_address(const std::string &text, LoopbackAddress &address) {
  LoopbackAddress read;
  // The last colon, since [::1] has colons of its own. A bare [::1] is cut inside its brackets and
  // refused.
  size_t colon = text.rfind(':');
  std::string_view host = colon == std::string::npos ? "" : std::string_view(text).substr(0, colon);
  std::string_view port =
      colon == std::string::npos ? text : std::string_view(text).substr(colon + 1);
  if (host == "[::1]")
    read.ipv6 = true;
  else if (colon != std::string::npos && !parse_ipv4(host, read.ipv4))
    return false;
  unsigned number = 0;
  if (!decimal(port, 1, 65535, number)) return false;
  read.port = static_cast<uint16_t>(number);
  // Written only here, so a failed parse leaves the caller's address as it was.
  address = read;
  return true;
}

}  // namespace door
