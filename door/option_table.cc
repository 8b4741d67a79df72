// SPDX-License-Identifier: MIT
// quote-door's options, one row each: a new option is a new row here.
#include "door/options.h"

namespace door {

namespace {

// A sysop's tool's option, named and taking its FILE as the tool's row says:
// the first FILE of a tool that requires one is the option's value, and any
// other an operand.
constexpr OptionRow tool_option(Tool tool, const char *help) {
  // Rows is constexpr, so this call runs while compiling: tool_row has to stay usable in a
  // constant expression, and the name it hands over has to be in static storage, because the
  // option row keeps only the pointer. Taking the name from the tool's own row means that the word
  // find_option matches cannot drift from the tool's name, and a change of it there changes the
  // option here as well. An option row for a tool needs no more than the tool and its help text;
  // the letter, the group and the three switches keep the defaults of OptionRow.
  const ToolRow &row = tool_row(tool);
  // The operand and the text member have to change together. With Required, parse_options makes
  // sure of a value, taking the next argument when there is no "=", and apply_option stores it
  // through text in fortune, so "a b" after such an option puts a in fortune and b in operands.
  // With Attached, text is null and apply_option appends the value to operands instead: after
  // --check, both "=a b" and " a b" end as the operands a and b. The designators follow the order
  // in which OptionRow declares its members, which C++ requires of them; a member added here has
  // to keep to it.
  return {.name = row.name,
          .operand = row.file_required ? Operand::Required : Operand::Attached,
          .value_name = "FILE",
          .effect = Effect::Tool,
          .text = row.file_required ? &Options::fortune : nullptr,
          .tool = tool,
          .help = help};
}

// Members left out of a row take OptionRow's defaults: a flag without a value, not negatable, no
// configuration key, in Group::Run. The effect decides which member pointer has to be there, as
// apply_option uses it without a null check: flag for Flag, text for Text, length for Length. A
// Text row also has to be Operand::Required, since its value is read unchecked. Options such as
// no-wait and no-config carry "no-" in their own name and set their flag to true; they are not
// negated forms of a "wait" or "config". Behaviour that no Effect covers needs a new Effect with
// its case in apply_option.
constexpr OptionRow Rows[] = {
    {.name = "color",
     .operand = Operand::Optional,
     .value_name = "WHEN",
     .effect = Effect::Color,
     .config_key = true,
     .help = "colour the quote: always (also yes, force, and --color alone), never (no, none), "
             "or auto (tty, if-tty: on a terminal, unless NO_COLOR is set); default auto"},
    {.name = "home",
     .operand = Operand::Required,
     .value_name = "DIR",
     .effect = Effect::Text,
     .text = &Options::home,
     .config_key = true,
     .help = "the folder of QUOTES.DAT (default: the bundled quotes)"},
    {.name = "pick",
     .operand = Operand::Required,
     .value_name = "N",
     .effect = Effect::Pick,
     .help = "show quote N (counted from 0, modulo the number of quotes) instead of a random "
             "one; 0 <= N <= 2147483647; with --match, --short or --long, the first quote from N "
             "on that they let through, else the first; with --list, quote N alone"},
    {.name = "match",
     .operand = Operand::Required,
     .value_name = "REGEX",
     .effect = Effect::Text,
     .text = &Options::match,
     .config_key = true,
     .help = "only the quotes whose text (its lines joined, attribution included) matches the "
             "POSIX extended regular expression REGEX: in a run, in --list, and in --check's "
             "count"},
    {.name = "ignore-case",
     .flag = &Options::ignore_case,
     .negatable = true,
     .config_key = true,
     .help = "--match takes A-Z and a-z as the same letters (and no other bytes)"},
    {.name = "short",
     .operand = Operand::Joined,
     .value_name = "N",
     .effect = Effect::Length,
     .length = &Options::at_most,
     .config_key = true,
     .help = "only the quotes of at most N bytes of text (default 160), as --match limits them"},
    {.name = "long",
     .operand = Operand::Joined,
     .value_name = "N",
     .effect = Effect::Length,
     .length = &Options::more_than,
     .config_key = true,
     .help = "only the quotes of more than N bytes of text (default 160), as --match limits "
             "them"},
    {.name = "charset",
     .operand = Operand::Required,
     .value_name = "SET",
     .effect = Effect::Charset,
     .config_key = true,
     .help = "show bytes 128-255 of the quote file (code page 437) as they are (cp437), as "
             "UTF-8 (utf8), or as ASCII stand-ins (ascii); auto, the default: by the locale "
             "on a terminal, by asking a door's caller's terminal, as they are elsewhere"},
    {.name = "utf8",
     .effect = Effect::Charset,
     .negatable = true,
     .config_key = true,
     .help = "the same as --charset=utf8; --no-utf8 is --charset=auto"},
    {.name = "columns",
     .operand = Operand::Required,
     .value_name = "N",
     .effect = Effect::Columns,
     .help = "the caller's screen is N columns wide (1 to 999): under 78, each line is "
             "re-flowed within N and the prompt centred; default: as the caller's terminal, "
             "telnet client or terminal line says, else as the quote is written"},
    {.name = "plugin",
     .operand = Operand::Required,
     .value_name = "FILE",
     .effect = Effect::Text,
     .text = &Options::plugin,
     .config_key = true,
     .help = "run another plug-in module of the same host contract"},
    {.name = "file",
     .operand = Operand::Required,
     .value_name = "[N%:]FILE",
     .effect = Effect::QuoteFile,
     .config_key = true,
     .help = "read the quote file FILE, a path of any length, taken as it is; given more than "
             "once, draw from every FILE, each quote as likely, or N percent of the draws from "
             "this FILE"},
    {.name = "file-charset",
     .operand = Operand::Required,
     .value_name = "SET",
     .effect = Effect::FileCharset,
     .config_key = true,
     .help = "read the quote files as cp437 (code page 437) or utf8 (converted to code page "
             "437), rather than as auto: UTF-8 where a file is UTF-8 by the rule of the manual"},
    {.name = "no-wait",
     .flag = &Options::no_wait,
     .help = "show the prompt, but do not wait for the key"},
    tool_option(Tool::Check,
                "report what in the quote files a caller would not expect, as FILE:LINE: "
                "warning: lines; exit 0 clean, 1 warnings, 2 error"),
    tool_option(Tool::List,
                "show every quote, numbered as --pick counts in each file, with no prompt"),
    tool_option(Tool::FromFortune,
                "write the fortune file FILE, and any FILE after it, as one quote file on stdout"),
    {.name = "into",
     .operand = Operand::Required,
     .value_name = "QUOTE_FILE",
     .effect = Effect::Text,
     .text = &Options::into,
     .help = "with --from-fortune: write the quotes in code page 437 into a new file beside "
             "QUOTE_FILE, check it, and rename it over QUOTE_FILE when it holds quotes"},
    {.name = "strict",
     .flag = &Options::strict,
     .help = "with --into: leave QUOTE_FILE as it was when the new one has warnings"},
    {.name = "config",
     .operand = Operand::Required,
     .value_name = "FILE",
     .effect = Effect::Text,
     .text = &Options::config,
     .help = "read the settings of the configuration file FILE, not of the default "
             "quote-door.conf, which --version names; the command line wins over them"},
    {.name = "no-config", .flag = &Options::no_config, .help = "read no configuration file"},
    {.name = "dropfile",
     .letter = 'D',
     .operand = Operand::Required,
     .value_name = "FILE",
     .effect = Effect::Text,
     .text = &Options::drop_file,
     .makes_door_run = true,
     .group = Group::Door,
     .help = "the caller's {drop files}, told apart by its name, else its content: its line "
             "(the standard streams, or {drop file lines}), its emulation and time left; LF goes "
             "out as CR LF, keys typed before the prompt, and an Enter within 300 ms after it, "
             "do not count, a hang-up ends the run quietly, and the run lasts 300 seconds at "
             "most"},
    {.name = "dropfile-format",
     .operand = Operand::Required,
     .value_name = "NAME",
     .effect = Effect::DropFormat,
     .group = Group::Door,
     .help = "read the drop file as {drop formats} (or the name without its extension), when "
             "its own name does not tell"},
    {.name = "timeout",
     .operand = Operand::Required,
     .value_name = "SECONDS",
     .effect = Effect::Timeout,
     .config_key = true,
     .group = Group::Door,
     .help = "end the run after this long (capped by the time left)"},
    {.name = "telnet",
     .operand = Operand::Optional,
     .value_name = "HOW",
     .effect = Effect::Telnet,
     .negatable = true,
     .config_key = true,
     .makes_door_run = true,
     .group = Group::Door,
     .help = "the line speaks telnet. serve (also --telnet alone): serve a connection on the "
             "standard streams by itself (from inetd, tcpserver, socat or a systemd socket), as "
             "a door: character mode, 8-bit data, CR LF. proxy: the BBS has negotiated already "
             "(its socket on the standard streams, a drop file's descriptor, or --connect's): "
             "commands are no key, and nothing is answered. raw: a DOOR32.SYS socket carries "
             "plain bytes, 255 included, and no telnet"},
    {.name = "connect",
     .operand = Operand::Required,
     .value_name = "PORT",
     .effect = Effect::Connect,
     .makes_door_run = true,
     .group = Group::Door,
     .help = "serve the caller on a connection to this port of 127.0.0.1 (or ADDRESS:PORT, a "
             "numeric loopback address: 127.0.0.0/8, [::1]), where the BBS waits for the door, "
             "rather than on a DOOR32.SYS's descriptor or the standard streams; raw, unless "
             "--telnet=proxy"},
    {.name = "crlf",
     .flag = &Options::crlf,
     .negatable = true,
     .config_key = true,
     .group = Group::Door,
     .help = "send every LF as CR LF"},
    {.name = "log",
     .operand = Operand::Required,
     .value_name = "FILE",
     .effect = Effect::Text,
     .text = &Options::log,
     .config_key = true,
     .group = Group::Door,
     .help = "append one line per run: time, node, user, label, the quote's number and file"},
    {.name = "remember",
     .operand = Operand::Required,
     .value_name = "DIR",
     .effect = Effect::Text,
     .text = &Options::remember,
     .config_key = true,
     .group = Group::Door,
     .help = "keep in DIR what each caller (the drop file's user) has been shown of each quote "
             "file, so that a caller sees every quote once, in an order of its own, before any "
             "comes again"},
    {.name = "daily",
     .flag = &Options::daily,
     .negatable = true,
     .config_key = true,
     .help = "show every caller the same quote on a local date (before --remember, after --pick)"},
    {.name = "daily-salt",
     .operand = Operand::Required,
     .value_name = "TEXT",
     .effect = Effect::Text,
     .text = &Options::daily_salt,
     .config_key = true,
     .help = "what makes --daily's quotes this board's own (default: the machine's identity, "
             "else a constant)"},
    {.name = "remembered",
     .operand = Operand::Required,
     .value_name = "USER",
     .effect = Effect::Text,
     .text = &Options::remembered,
     .help = "with --list and --remember: the next quotes that caller USER will be shown"},
    {.name = "no-sandbox",
     .flag = &Options::no_sandbox,
     .group = Group::About,
     .help = "for debugging: run without the sandbox that --version describes"},
    {.name = "help",
     .letter = 'h',
     .effect = Effect::Help,
     .group = Group::About,
     .help = "show this help and exit"},
    {.name = "version",
     .effect = Effect::Version,
     .group = Group::About,
     .help = "show the version, the configuration file read and the sandbox, and exit"},
};

}  // namespace

// The array has static storage, so the span, and the row pointers that find_option returns from
// it, stay valid for the whole run and nobody has to free or copy them. Its length comes from the
// array's type, so a new row is seen without a count to adjust. Rows itself is private to this
// file and constant, which makes this function the way in for other code. Searches take the first
// row that fits, so long names and letters have to be unique: of two rows with the same name, the
// later one would never be reached by find_option.
std::span<const OptionRow> option_rows() { return Rows; }

}  // namespace door
