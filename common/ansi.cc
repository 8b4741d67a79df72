// SPDX-License-Identifier: MIT
// PC colours as ANSI escapes.
#include "common/ansi.h"

namespace door {

namespace {

// PC colours 0-7 are black, blue, green, cyan, red, magenta, brown, grey;
// ANSI numbers them black, red, green, yellow, blue, magenta, cyan, white.
constexpr char AnsiDigit[] = "04261537";

}  // namespace

std::string ansi_color(uint8_t color) {
  return std::string("\x1b[") + (color & 8 ? "1" : "0") + ";3" + AnsiDigit[color & 7] + "m";
}

}  // namespace door
