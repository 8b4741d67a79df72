// SPDX-License-Identifier: MIT
// The sysop's tools of quote-door: --check, --list and --from-fortune.
#ifndef SYSOP_TOOLS_TOOLS_H
#define SYSOP_TOOLS_TOOLS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "runtime/file_charset.h"
#include "runtime/plugin_loader.h"

namespace door {

class QuoteFilter;

// The sysop's tools, each a row of ToolRows below, in this order.
enum class Tool { Check, List, FromFortune };

// What a tool reads, which the read plan opens for it.
enum class ToolReads {
  QuoteFiles,    // its FILEs, else the quote files that a run would read
  FortuneFiles,  // the FILE of its option and every FILE after it
};

// A quote file that a tool reads.
struct QuoteFile {
  std::string path;   // as this system opens it
  std::string shown;  // as the sysop names it
  // --list --remembered: the caller's next quotes of it, in order, or why none.
  std::vector<size_t> next = {};
  std::string next_note = {};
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
  const std::array<std::string, 128> *high_bytes = nullptr;
  std::string configuration;  // the configuration file read, for --check to name; or empty
  std::string memory;         // --check's line on the callers' memory
  std::string remembered;     // --list: the caller whose next quotes the files' next hold
  const QuoteFilter *filter = nullptr;  // the quotes --list shows and --check counts; or all
  std::optional<int32_t> pick;          // the one quote --list shows
  std::string into;                     // --from-fortune's quote file to replace; empty for stdout
  bool strict = false;                  // with into: the new file's warnings refuse it
  // The quote files' character set as the sysop says it; none: each file's own.
  std::optional<runtime::FileCharset> file_charset;
};

// Each tool's run, which gives its exit status. --check of each file in
// turn: 0 clean, 1 warnings, 2 when a file cannot be read or the report
// written. --list and --from-fortune: 0, or 1 on an error (with into, the
// file is then as it was).
// Cold, as the tools' parts are: kept apart from the code of a caller's run.
[[gnu::cold]] int check_files(const ToolRun &run);
[[gnu::cold]] int list_files(const ToolRun &run);
[[gnu::cold]] int from_fortune(const ToolRun &run);

// A sysop's tool: its option, how it takes its FILEs, what it reads, and the
// function that runs it. A new tool is a row here and its function.
struct ToolRow {
  Tool tool;
  const char *name;    // the option, without "--"
  bool file_required;  // "--from-fortune FILE..."; else "--check [FILE]..." or --check=FILE
  ToolReads reads;
  bool runs_module;      // --list: loads the module before the sandbox, as a run does
  bool reads_drop_file;  // --check -D FILE: reads the drop file first, as a door run does
  int (*run)(const ToolRun &run);
};

inline constexpr ToolRow ToolRows[] = {
    {Tool::Check, "check", false, ToolReads::QuoteFiles, false, true, check_files},
    {Tool::List, "list", false, ToolReads::QuoteFiles, true, false, list_files},
    {Tool::FromFortune, "from-fortune", true, ToolReads::FortuneFiles, false, false, from_fortune},
};

constexpr const ToolRow &tool_row(Tool tool) { return ToolRows[static_cast<size_t>(tool)]; }

constexpr bool tool_rows_in_order() {
  for (size_t i = 0; i < std::size(ToolRows); ++i)
    if (static_cast<size_t>(ToolRows[i].tool) != i) return false;
  return true;
}
static_assert(tool_rows_in_order(), "the rows of ToolRows stand in the order of Tool");

// The tools' options, "--check, --list and --from-fortune".
std::string tool_names();

// Runs the tool, and gives its exit status.
[[gnu::cold]] int run_tool(const ToolRun &run);

}  // namespace door

#endif
