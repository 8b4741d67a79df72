// SPDX-License-Identifier: MIT
// The command line of quote-door.
#ifndef DOOR_OPTIONS_H
#define DOOR_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bbs_files/drop_file.h"
#include "caller_line/telnet.h"

namespace door {

enum class ColorMode { Auto, Always, Never };
enum class Action { Run, Help, Version, Check, List, FromFortune };

struct Options {
  Action action = Action::Run;
  std::optional<ColorMode> color;  // none: by the caller's emulation, else auto
  std::optional<int32_t> pick;     // what next_random returns, when given
  std::string home;                // the host directory; empty for the bundled quotes' folder
  std::string plugin;              // the module; empty for the bundled one
  bool utf8 = false;               // show CP437 bytes 128-255 as UTF-8
  std::string drop_file;           // the BBS's drop file; door mode when given
  std::optional<int> timeout;      // seconds the run may last
  bool crlf = false;               // every LF as CR LF
  std::optional<DropFormat> drop_format;  // the drop file's format, as the sysop names it
  std::optional<Telnet::Mode> telnet;     // the line speaks telnet: served, or the BBS's
  std::string log;                        // the file report_label appends to
  std::vector<std::string> operands;      // LABEL and PATH, as given; FILE with --check or --list
  // The sysop's: the quote file by any path, no key wait, a fortune file to convert.
  std::string file;
  bool no_wait = false;
  std::string fortune;
};

// Parses the arguments after the program's name. On a bad option or value
// returns false with one line for the user in error.
bool parse_options(const std::vector<std::string> &args, Options &options, std::string &error);

// The text of --help.
std::string usage(const std::string &program);

}  // namespace door

#endif
