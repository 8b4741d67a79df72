// SPDX-License-Identifier: MIT
// quote-door --check: a quote file read as the plug-in reads it, with every
// surprise reported in the compilers' form, FILE:LINE: warning: ...
#ifndef SYSOP_TOOLS_CHECK_H
#define SYSOP_TOOLS_CHECK_H

#include <cstdio>
#include <string>

#include "runtime/file_charset.h"

namespace door {

class QuoteFilter;

// What --check exits with.
enum CheckStatus { CheckClean = 0, CheckWarned = 1, CheckFailed = 2 };

// What a check found, for a tool that sums it up itself.
struct CheckCounts {
  size_t quotes = 0;
  size_t warnings = 0;
};

// Reads the quote file on fd in the character set of charset and writes to
// out, one line each, its warnings in line order, then a summary: the number
// of quotes, the longest and the shortest, the number of warnings, and for a
// file past ASCII the character set it was read in and why; with a filter,
// the number of quotes that pass it too; with counts, no summary, but the
// counts. Name is the file as the lines name it. A read error gives
// CheckFailed, with the reason in error.
[[gnu::cold]] CheckStatus check_quote_file(int fd, const std::string &name,
                                           const runtime::CharsetVerdict &charset, std::FILE *out,
                                           std::string &error, const QuoteFilter *filter = nullptr,
                                           CheckCounts *counts = nullptr);

}  // namespace door

#endif
