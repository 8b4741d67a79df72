// SPDX-License-Identifier: MIT
// Output to the caller or a file, buffered until the plug-in waits for a key, so that
// a quote goes out in one write.
#include "caller_line/screen.h"

#include "common/ansi.h"

namespace door {

Screen::Screen(Output &output, bool color, const std::array<std::string, 128> *utf8)
    : output_(output), color_(color), utf8_(utf8) {}

void Screen::put(unsigned char c) {
  if (utf8_ && c >= 128)
    pending_ += (*utf8_)[c - 128];
  else
    pending_ += static_cast<char>(c);
}

void Screen::put(const char *text) {
  while (*text) put(static_cast<unsigned char>(*text++));
}

void Screen::set_color(uint8_t color) {
  if (!color_) return;
  pending_ += ansi_color(color);
  colored_ = true;
}

void Screen::flush() {
  output_.send(pending_);
  pending_.clear();
}

void Screen::take_back_line() {
  size_t line_end = pending_.rfind('\n');
  pending_.erase(line_end == std::string::npos ? 0 : line_end + 1);
}

void Screen::finish() {
  if (colored_) pending_ += AnsiReset;
  flush();
}

}  // namespace door
