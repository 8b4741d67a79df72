// SPDX-License-Identifier: MIT
// What a door's caller's screen shows and how wide it is, asked of the
// terminal itself before the quote: where the cursor stands before and after
// a character whose UTF-8 form is two bytes (one column on a UTF-8 terminal,
// two on a code page 437 one), and after a move to column 999.
#ifndef CALLER_LINE_SCREEN_PROBE_H
#define CALLER_LINE_SCREEN_PROBE_H

#include <optional>
#include <string>

#include "caller_line/charset.h"
#include "caller_line/connection.h"

namespace door {

struct CallerScreen {
  std::optional<Charset> charset;
  std::optional<int> columns;
  // What erases the probe, to go out first in the screen's one write: sent
  // on its own, a second small write would wait for the caller's delayed
  // acknowledgement of the first (Nagle's rule), some 40 ms.
  std::string erase;
};

// With probe, asks the terminal, giving code page
// 437 when it has not answered within a second (a telnet client's terminal
// type, when it said one, decides first). Serving telnet, the client's
// answers to what the line asked (its type, its window's size) are read
// too, waited for 500 ms at most when there is no probe. What the caller
// types meanwhile is dropped with the rest of the typeahead, and reports
// that come later are no key.
CallerScreen find_caller_screen(Connection &connection, bool probe);

}  // namespace door

#endif
