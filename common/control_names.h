// SPDX-License-Identifier: MIT
// The names of the control characters, for messages about bytes that reach a
// caller's terminal.
#ifndef COMMON_CONTROL_NAMES_H
#define COMMON_CONTROL_NAMES_H

namespace door {

// "ESC" for 27, "DEL" for 127, and so on; "?" for a byte that is no control
// character.
inline const char *control_name(unsigned char c) {
  static const char *const Names[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                        "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                        "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                        "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  if (c < 32) return Names[c];
  return c == 127 ? "DEL" : "?";
}

}  // namespace door

#endif
