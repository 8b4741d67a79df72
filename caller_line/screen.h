// SPDX-License-Identifier: MIT
// What quote-door shows the caller: the plug-in's bytes in the caller's
// character set, its colours as ANSI escapes, its lines within the caller's
// width.
#ifndef CALLER_LINE_SCREEN_H
#define CALLER_LINE_SCREEN_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "caller_line/line_flow.h"
#include "caller_line/output.h"

namespace door {

// The UTF-8 form of each CP437 byte from 128 to 255, converted by the
// system (iconv, or MultiByteToWideChar on Windows). False when it has no
// code page 437.
bool cp437_to_utf8(std::array<std::string, 128> &table);
// The system's converter, as a message names it: iconv, MultiByteToWideChar.
extern const char *const Cp437Converter;
// Each CP437 byte from 128 to 255 as plain ASCII: a letter's base letter,
// box drawing as + - |, shades as #, the rest ?.
void cp437_to_ascii(std::array<std::string, 128> &table);

// The plug-in wraps its lines for 78 columns: a caller at least this wide
// gets them as they are.
constexpr int FullWidth = 78;

class Screen {
 public:
  // Colours are sent only when color is true; bytes 128-255 go out as the
  // table says when one is given, else unchanged. With columns under
  // FullWidth (0 for unknown), each line is re-flowed within that width.
  Screen(Output &output, bool color, const std::array<std::string, 128> *high_bytes,
         int columns = 0);

  // The caller's character set and width as found once the screen was
  // made, before anything was shown: as for the constructor.
  void show_as(const std::array<std::string, 128> *high_bytes, int columns);

  // Bytes for the terminal, not shown: before anything else, in the same write.
  void send_first(std::string_view bytes) { pending_.insert(0, bytes); }

  void put(unsigned char c);
  void put(const char *text);
  void set_color(uint8_t color);
  // Sends what is buffered.
  void flush();
  // On a narrow caller's screen, the line being written is centred within
  // the width: the prompt, as the key wait begins.
  void centre_line();
  // Drops what is buffered after the last LF: the line being written. (Once
  // more than 16 KiB is buffered, every whole line is sent at once.)
  void take_back_line();
  // After the plug-in: resets the colour when one was sent, and flushes.
  void finish();
  // Whether a colour was sent.
  bool colored() const { return colored_; }

 private:
  void add(Cell cell);
  void add_flowed();
  void send_whole_lines();

  Output &output_;
  bool color_;
  bool colored_ = false;
  const std::array<std::string, 128> *high_bytes_;
  std::optional<LineFlow> flow_;  // for a caller narrower than FullWidth
  std::vector<Cell> flowed_;      // what the flow gave, to be added
  std::string pending_;
};

}  // namespace door

#endif
