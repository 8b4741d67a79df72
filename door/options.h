// SPDX-License-Identifier: MIT
// The command line of quote-door: what its options set, and the one table of
// options from which parsing, --help and the manual's OPTIONS come.
#ifndef DOOR_OPTIONS_H
#define DOOR_OPTIONS_H

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bbs_files/drop_file.h"
#include "caller_line/charset.h"
#include "caller_line/loopback_address.h"
#include "caller_line/telnet.h"
#include "door/quote_draw.h"
#include "sysop_tools/tools.h"

namespace door {

enum class ColorMode { Auto, Always, Never };
enum class Action { Run, Help, Version, Tool };

struct Options {
  Action action = Action::Run;
  Tool tool = Tool::Check;          // the tool that Action::Tool runs
  std::optional<ColorMode> color;   // none: by the caller's emulation, else auto
  std::optional<int32_t> pick;      // what next_random returns, when given
  std::string home;                 // the host directory; empty for the bundled quotes' folder
  std::string plugin;               // the module; empty for the bundled one
  Charset charset = Charset::Auto;  // what the caller's terminal shows
  std::optional<int> columns;       // the caller's width, when given
  std::string drop_file;            // the BBS's drop file; door mode when given
  std::optional<int> timeout;       // seconds the run may last
  bool crlf = false;                // every LF as CR LF
  std::optional<DropFormat> drop_format;   // the drop file's format, as the sysop names it
  std::optional<Telnet::Mode> telnet;      // the line speaks telnet: served, or the BBS's
  bool telnet_raw = false;                 // --telnet=raw: a DOOR32.SYS socket of plain bytes
  std::optional<LoopbackAddress> connect;  // the BBS's port the door connects to
  std::string log;                         // the file report_label appends to
  std::string remember;                    // the folder of the callers' records; none when empty
  bool daily = false;                      // the quote of the day
  std::string daily_salt;                  // --daily's salt; empty for the machine's
  std::string remembered;                  // --list: the caller whose next quotes to list
  // The quotes shown, listed and counted: those that match, in bytes of
  // text at most or more than so many.
  std::string match;
  bool ignore_case = false;
  std::optional<int32_t> at_most;     // --short
  std::optional<int32_t> more_than;   // --long
  std::vector<std::string> operands;  // LABEL and PATH, as given; FILEs with --check or --list
  // The sysop's: quote files by any path, no key wait, a fortune file to convert.
  std::vector<QuoteSource> files;
  // The quote files' character set as the sysop says it; none: each file's
  // own, by the rule of runtime::CharsetScan.
  std::optional<runtime::FileCharset> file_charset;
  bool no_wait = false;
  bool no_sandbox = false;  // for debugging: the run is not confined
  std::string fortune;
  std::string into;     // --from-fortune's quote file to replace, rather than stdout
  bool strict = false;  // --into refuses a file with warnings
  // The configuration file that --config names; --no-config for none.
  std::string config;
  bool no_config = false;
  std::string configuration;  // which configuration file was read, in words
  // Where home was named, for the error when it is no folder: "--home", or
  // "FILE:LINE: home" of the configuration file.
  std::string home_named = "--home";
  // Where the quote files were named when the configuration file named them,
  // "FILE:LINE: file"; empty when the command line did, or none is named.
  std::string files_named;

  bool operator==(const Options &) const = default;
};

// How an option takes its value.
enum class Operand {
  None,      // --utf8
  Required,  // --home DIR, --home=DIR, -D FILE, -DFILE
  Optional,  // --color, --color=WHEN, or --color WHEN when WHEN is one of its words
  Joined,    // --short, or --short=N: a value only after "="
  Attached,  // --check, or --check=FILE; otherwise the tool's FILE is an operand
};

// What an option does with its value; each has its case in apply_option.
enum class Effect {
  Flag,  // sets flag; --no-NAME clears it when the row is negatable
  Text,  // sets text to a value that is not empty; the last one given counts
  // adds a quote file, PATH or N%:PATH, to files, the percentages adding up
  // to 100 at most; the option may be given many times
  QuoteFile,
  Color,  // sets color from a word of --color
  // sets charset from a word of --charset; a row without a value (--utf8)
  // sets UTF-8, and --no-NAME the default again
  Charset,
  Columns,      // sets columns, 1 to 999
  Pick,         // sets pick, 0 to 2^31 - 1
  Length,       // sets length to N, 0 to 2^31 - 1, or alone to fortune's 160
  Timeout,      // sets timeout, whole seconds from 1 to a year
  Telnet,       // sets telnet: serve, alone or as a word, proxy or raw; --no-NAME clears it
  Connect,      // sets connect from PORT or ADDR:PORT of the loopback
  DropFormat,   // sets drop_format from a format's name
  FileCharset,  // sets file_charset: auto (none), cp437 or utf8
  Tool,         // runs tool: its value goes to text when the row has one, else it is the FILE
  Help,
  Version,
};

// Where --help and the manual list an option.
enum class Group { Run, Door, About };

struct OptionRow {
  const char *name;  // the long name, without "--"
  char letter = 0;   // the short name, or 0
  Operand operand = Operand::None;
  const char *value_name = "";  // the value's name in --help: FILE, DIR, N
  Effect effect = Effect::Flag;
  bool Options::*flag = nullptr;
  std::string Options::*text = nullptr;
  std::optional<int32_t> Options::*length = nullptr;
  Tool tool = Tool::Check;
  bool negatable = false;       // a flag (or --telnet) that --no-NAME turns off again
  bool config_key = false;      // also a key of the configuration file, named as the option
  bool makes_door_run = false;  // given, the run serves a BBS's caller
  Group group = Group::Run;
  // {drop files}, {drop formats} and {drop file lines} in it stand for those
  // lists of the drop-file formats (drop_file_names and the others).
  const char *help = "";
};

// Every option, in the order --help lists them.
std::span<const OptionRow> option_rows();

// The row of "--name", "--no-name" (negated) or "-l"; null when there is none.
const OptionRow *find_option(std::string_view name, bool &negated);

// Applies one option to options, its value null when none was given. Named is
// the option as the user wrote it, for the error: one line, and options as
// they were when the value is bad.
bool apply_option(const OptionRow &row, std::string_view named, bool negated,
                  const std::string *value, Options &options, std::string &error);

// Whether a run serves a BBS's caller: -D, --telnet or --connect, and no
// sysop's tool.
bool is_door_run(const Options &options);
// Whether arguments that may not parse name a door run, for the error they
// give: then it is the caller's line that standard error may be.
bool names_door_run(const std::vector<std::string> &args);

// Parses the arguments after the program's name. On a bad option or value
// returns false with one line for the user in error.
bool parse_options(const std::vector<std::string> &args, Options &options, std::string &error);

// The text of --help.
std::string usage(const std::string &program);

}  // namespace door

#endif
