// SPDX-License-Identifier: MIT
// Code page 437 as UTF-8 on a POSIX system: the C library's iconv.
#include <iconv.h>

#include "caller_line/screen.h"

namespace door {

const char *const Cp437Converter = "iconv";

bool cp437_to_utf8(std::array<std::string, 128> &table) {
  iconv_t convert = iconv_open("UTF-8", "CP437");
  if (convert == reinterpret_cast<iconv_t>(-1)) return false;
  bool converted = true;
  for (int byte = 128; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    char out[8];
    char *in_at = &in;
    char *out_at = out;
    size_t in_left = 1;
    size_t out_left = sizeof out;
    if (iconv(convert, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1)) {
      converted = false;
      break;
    }
    table[byte - 128].assign(out, out_at);
  }
  iconv_close(convert);
  return converted;
}

}  // namespace door
