// SPDX-License-Identifier: MIT
// What the sysop is told of the callers' memory: --version's and --check's
// line, and --list --remembered USER's quotes.
#ifndef DOOR_MEMORY_REPORT_H
#define DOOR_MEMORY_REPORT_H

#include <string>
#include <vector>

#include "door/options.h"
#include "quote_format/quote_filter.h"
#include "sysop_tools/tools.h"

namespace door {

// "remember: on, in DIR", or why DIR cannot serve; "remember: off" without --remember.
std::string memory_line(const Options &options);

// How many of a caller's next quotes --list --remembered shows.
inline constexpr int RememberedShown = 5;

// --list --remembered USER: for each file, the numbers of the next quotes
// the caller will be shown of it (of those that pass filter), in that order,
// the record left as it is; a file of which the caller has no record yet
// gets a note instead. False with one line in error when --remember is not
// given.
bool plan_remembered_list(const Options &options, const QuoteFilter *filter,
                          std::vector<QuoteFile> &files, std::string &error);

}  // namespace door

#endif
