// SPDX-License-Identifier: MIT
// What quote-door shows the caller: the plug-in's bytes, its colours as ANSI
// escapes, and code page 437 as UTF-8 when asked.
#ifndef CALLER_LINE_SCREEN_H
#define CALLER_LINE_SCREEN_H

#include <array>
#include <cstdint>
#include <string>

#include "caller_line/output.h"

namespace door {

// The UTF-8 form of each CP437 byte from 128 to 255, converted by the
// system (iconv, or MultiByteToWideChar on Windows). False when it has no
// code page 437.
bool cp437_to_utf8(std::array<std::string, 128> &table);
// The system's converter, as a message names it: iconv, MultiByteToWideChar.
extern const char *const Cp437Converter;

class Screen {
 public:
  // Colours are sent only when color is true; bytes 128-255 go out as the
  // table says when one is given, else unchanged.
  Screen(Output &output, bool color, const std::array<std::string, 128> *utf8);

  void put(unsigned char c);
  void put(const char *text);
  void set_color(uint8_t color);
  // Sends what is buffered.
  void flush();
  // Drops what is buffered after the last LF: the line being written. (Once
  // more than 16 KiB is buffered, every whole line is sent at once.)
  void take_back_line();
  // After the plug-in: resets the colour when one was sent, and flushes.
  void finish();
  // Whether a colour was sent.
  bool colored() const { return colored_; }

 private:
  void send_whole_lines();

  Output &output_;
  bool color_;
  bool colored_ = false;
  const std::array<std::string, 128> *utf8_;
  std::string pending_;
};

}  // namespace door

#endif
