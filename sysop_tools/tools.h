// SPDX-License-Identifier: MIT
// The sysop's tools of quote-door: --check, --list and --from-fortune.
#ifndef SYSOP_TOOLS_TOOLS_H
#define SYSOP_TOOLS_TOOLS_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/plugin_loader.h"

namespace door {

class QuoteFilter;

// The sysop's tools; each has its case in run_tool.
enum class Tool { Check, List, FromFortune };

// A quote file that a tool reads.
struct QuoteFile {
  std::string path;   // as this system opens it
  std::string shown;  // as the sysop names it
};

// What a tool reads, and where it finds what a run of the plug-in would use.
struct ToolRun {
  Tool tool = Tool::Check;
  // --check's or --list's FILEs, else --file's, else the QUOTES.DAT of the
  // home that the plug-in would read.
  std::vector<QuoteFile> files;
  std::vector<std::string> fortunes;  // --from-fortune's FILEs
  runtime::Plugin *plugin = nullptr;  // the module that --list runs, loaded
  bool color = false;
  const std::array<std::string, 128> *utf8 = nullptr;
  std::string configuration;  // the configuration file read, for --check to name; or empty
  const QuoteFilter *filter = nullptr;  // the quotes --list shows and --check counts; or all
  std::optional<int32_t> pick;          // the one quote --list shows
  std::string into;                     // --from-fortune's quote file to replace; empty for stdout
  bool strict = false;                  // with into: the new file's warnings refuse it
};

// Runs the tool, and gives its exit status. --check of each file in turn:
// 0 clean, 1 warnings, 2 when a file cannot be read or the report written.
// --list and --from-fortune: 0, or 1 on an error (with into, the file is
// then as it was).
// Cold, as the tools' parts are: kept apart from the code of a caller's run.
[[gnu::cold]] int run_tool(const ToolRun &run);

}  // namespace door

#endif
