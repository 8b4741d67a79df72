// SPDX-License-Identifier: MIT
// Code page 437 as UTF-8 on Windows: MultiByteToWideChar knows the code page.
#include <windows.h>

#include "caller_line/screen.h"

namespace door {

const char *const Cp437Converter = "MultiByteToWideChar";

bool cp437_to_utf8(std::array<std::string, 128> &table) {
  for (int byte = 128; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    wchar_t wide[2];
    int length = MultiByteToWideChar(437, MB_ERR_INVALID_CHARS, &in, 1, wide, 2);
    if (length <= 0) return false;
    char out[8];
    int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, out, sizeof out, nullptr, nullptr);
    if (size <= 0) return false;
    table[byte - 128].assign(out, static_cast<size_t>(size));
  }
  return true;
}

}  // namespace door
