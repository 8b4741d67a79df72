// SPDX-License-Identifier: MIT
// quote-door --from-fortune: a fortune file ("%" lines between entries, as
// fortune-mod reads them) written as a quote file, one entry one quote.
#ifndef SYSOP_TOOLS_FORTUNE_H
#define SYSOP_TOOLS_FORTUNE_H

#include <cstdio>
#include <string>

#include "runtime/unicode_cp437.h"

namespace door {

struct FortuneReport {
  size_t entries = 0;    // written as quotes
  size_t skipped = 0;    // entries without a word
  size_t notes = 0;      // changes noted
  size_t non_ascii = 0;  // entries with bytes past 127, copied as they are
  // Where a file read as UTF-8 is not: its line, and the byte (from 0) in it.
  size_t bad_utf8_line = 0;
  size_t bad_utf8_at = 0;
};

// An entry keeps at most this many bytes of its lines; the rest is left out,
// with a note, so that no input holds more than this and one read in memory.
inline constexpr size_t EntryLimit = 64 * 1024;

// Reads the fortune file on fd to its end and writes its entries to out as
// quotes, each followed by a separator line so that quote files written one
// after another join safely. To notes goes, one line each in the form
// NAME:LINE: note: ..., every place where an entry's line had to take another
// form to be read as it was meant: a lone "*", an empty line, a line over 299
// bytes, a " -- " before the attribution, a quote too long to be shown whole,
// a control character, an entry over EntryLimit. Stops when out fails. False
// on a read error, with its errno in read_error. With cp437, the lines are
// read as UTF-8 and written in code page 437, counted there; a line that is
// not UTF-8 stops the conversion: false, read_error EILSEQ, and the place in
// report.
[[gnu::cold]] bool convert_fortunes(int fd, const std::string &name, std::FILE *out,
                                    std::FILE *notes, FortuneReport &report, int &read_error,
                                    runtime::Cp437Counts *cp437 = nullptr);

}  // namespace door

#endif
