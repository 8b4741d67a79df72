// SPDX-License-Identifier: MIT
// The local terminal's character set on a POSIX system: the locale's.
#include <langinfo.h>
#include <locale.h>

#include <cstring>

#include "caller_line/charset.h"

namespace door {

// The locale is set back at once, so that nothing else of the run (the
// messages, the quote file's reading) changes with it.
Charset local_terminal_charset() {
  if (!setlocale(LC_CTYPE, "")) return Charset::Ascii;
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  setlocale(LC_CTYPE, "C");
  return utf8 ? Charset::Utf8 : Charset::Ascii;
}

}  // namespace door
