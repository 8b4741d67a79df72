// SPDX-License-Identifier: MIT
// The ANSI sequences of the PC text palette's colours, and the reset.
#ifndef COMMON_ANSI_H
#define COMMON_ANSI_H

#include <cstdint>
#include <string>

namespace door {

// Sets the terminal's colours back to its own.
inline constexpr char AnsiReset[] = "\x1b[0m";

// The ANSI escape for a colour of the PC text palette; only the low four
// bits (the foreground of a PC attribute) count.
std::string ansi_color(uint8_t color);

}  // namespace door

#endif
