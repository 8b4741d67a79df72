// SPDX-License-Identifier: MIT
// quote-door --from-fortune: a fortune file ("%" lines between entries, as
// fortune-mod reads them) written as a quote file, one entry one quote.
#ifndef SYSOP_TOOLS_FORTUNE_H
#define SYSOP_TOOLS_FORTUNE_H

#include <cstdio>
#include <string>
#include <string_view>

namespace door {

struct FortuneReport {
  size_t entries = 0;    // written as quotes
  size_t skipped = 0;    // entries without a word
  size_t notes = 0;      // changes noted
  size_t non_ascii = 0;  // entries with bytes past 127, copied as they are
};

// Writes the quote file for the fortune file's bytes to out, and to notes,
// one line each in the form NAME:LINE: note: ..., every place where an
// entry's line had to take another form to be read as it was meant: a lone
// "*", an empty line, a line over 299 bytes, a " -- " before the attribution,
// a quote too long to be shown whole, a control character.
[[gnu::cold]] FortuneReport convert_fortunes(std::string_view fortunes, const std::string &name,
                                             std::FILE *out, std::FILE *notes);

}  // namespace door

#endif
