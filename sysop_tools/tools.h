// SPDX-License-Identifier: MIT
// The sysop's tools of quote-door: --check, --list and --from-fortune.
#ifndef SYSOP_TOOLS_TOOLS_H
#define SYSOP_TOOLS_TOOLS_H

#include <array>
#include <string>

#include "door/options.h"

namespace door {

// Where the tools find what a run of the plug-in would use.
struct ToolPlaces {
  std::string home;        // the folder of QUOTES.DAT, as this system can open it
  std::string home_shown;  // that folder as the sysop named it
  std::string plugin;      // the module that --list runs
  bool color = false;
  const std::array<std::string, 128> *utf8 = nullptr;
};

bool is_tool(Action action);

// Runs the tool that the options name, and gives its exit status. --check:
// 0 clean, 1 warnings, 2 when the file cannot be read or the report written.
// --list and --from-fortune: 0, or 1 on an error.
//
// The tools and their parts are marked cold: compiled for size and kept apart
// from the code of a caller's run, which then maps a program 60 KB smaller.
// A tool's run on a large file takes about a tenth longer for it.
[[gnu::cold]] int run_tool(const Options &options, const ToolPlaces &places);

}  // namespace door

#endif
