// SPDX-License-Identifier: MIT
// The sysop's tools of quote-door: --check, --list and --from-fortune.
#ifndef SYSOP_TOOLS_TOOLS_H
#define SYSOP_TOOLS_TOOLS_H

#include <array>
#include <string>
#include <vector>

#include "runtime/plugin_loader.h"

namespace door {

// The sysop's tools; each has its case in run_tool.
enum class Tool { Check, List, FromFortune };

// What a tool reads, and where it finds what a run of the plug-in would use.
struct ToolRun {
  Tool tool = Tool::Check;
  std::vector<std::string> files;  // --check's or --list's FILEs, else --file's; none: the home's
  std::vector<std::string> fortunes;  // --from-fortune's FILEs
  std::string home;                   // the folder of QUOTES.DAT, as this system can open it
  std::string home_shown;             // that folder as the sysop named it
  runtime::Plugin *plugin = nullptr;  // the module that --list runs, loaded
  bool color = false;
  const std::array<std::string, 128> *high_bytes = nullptr;
  std::string configuration;  // the configuration file read, for --check to name; or empty
};

// Runs the tool, and gives its exit status. --check of each file in turn:
// 0 clean, 1 warnings, 2 when a file cannot be read or the report written.
// --list and --from-fortune: 0, or 1 on an error.
// Cold, as the tools' parts are: kept apart from the code of a caller's run.
[[gnu::cold]] int run_tool(const ToolRun &run);

}  // namespace door

#endif
