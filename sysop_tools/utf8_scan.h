// SPDX-License-Identifier: MIT
// Finds the well-formed UTF-8 sequences of more than one byte in a quote
// file, which a caller on code page 437 sees as two to four other characters.
#ifndef SYSOP_TOOLS_UTF8_SCAN_H
#define SYSOP_TOOLS_UTF8_SCAN_H

#include <cstddef>
#include <string_view>

namespace door {

class Utf8Scan {
 public:
  // Takes the next bytes of the file, which start at byte offset (from 0) of
  // the given line; a sequence may run on into the next call.
  void take(std::string_view bytes, size_t line, size_t offset);

  size_t count() const { return count_; }
  // Where the first sequence starts, when count() > 0.
  size_t first_line() const { return first_line_; }
  size_t first_offset() const { return first_offset_; }

 private:
  void start(unsigned char lead, size_t line, size_t offset);

  size_t count_ = 0;
  size_t first_line_ = 0;
  size_t first_offset_ = 0;
  size_t needed_ = 0;  // continuation bytes still due in the open sequence
  // The open sequence's second byte, within these bounds: they refuse
  // overlong forms, surrogates and values past U+10FFFF.
  unsigned char low_ = 0x80, high_ = 0xBF;
  bool second_ = false;           // the next byte is the second
  size_t line_ = 0, offset_ = 0;  // where the open sequence started
};

}  // namespace door

#endif
