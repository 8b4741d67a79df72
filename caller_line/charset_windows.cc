// SPDX-License-Identifier: MIT
// The local terminal's character set on Windows: the console's output code page.
#include <windows.h>

#include "caller_line/charset.h"

namespace door {

Charset local_terminal_charset() {
  switch (GetConsoleOutputCP()) {
    case CP_UTF8:
      return Charset::Utf8;
    case 437:
      return Charset::Cp437;
    default:
      return Charset::Ascii;
  }
}

}  // namespace door
