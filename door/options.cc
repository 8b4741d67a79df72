// SPDX-License-Identifier: MIT
// Parsing of quote-door's options: long options, with their values after "="
// or as the next argument, and -h and -D FILE; "--" ends the options.
#include "door/options.h"

#include <charconv>

namespace door {

namespace {

// The words of --color=WHEN, as GNU ls takes them.
bool parse_color(const std::string &value, std::optional<ColorMode> &mode) {
  struct Word {
    const char *word;
    ColorMode mode;
  };
  static constexpr Word Words[] = {
      {"always", ColorMode::Always}, {"yes", ColorMode::Always}, {"force", ColorMode::Always},
      {"never", ColorMode::Never},   {"no", ColorMode::Never},   {"none", ColorMode::Never},
      {"auto", ColorMode::Auto},     {"tty", ColorMode::Auto},   {"if-tty", ColorMode::Auto},
  };
  for (const Word &word : Words) {
    if (value == word.word) {
      mode = word.mode;
      return true;
    }
  }
  return false;
}

bool parse_pick(const std::string &value, std::optional<int32_t> &pick) {
  int32_t number = 0;
  auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (status != std::errc() || end != value.data() + value.size() || number < 0) return false;
  pick = number;
  return true;
}

// Whole seconds, from 1 to a year.
bool parse_timeout(const std::string &value, std::optional<int> &timeout) {
  int number = 0;
  auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (status != std::errc() || end != value.data() + value.size() || number < 1 ||
      number > 366 * 24 * 3600)
    return false;
  timeout = number;
  return true;
}

// --check and --list read one FILE; --from-fortune none; --file stands for PATH.
bool sysop_operands_fit(const Options &options, std::string &error) {
  if ((options.action == Action::Check || options.action == Action::List) &&
      options.operands.size() > 1)
    error = std::string("too many arguments: ") +
            (options.action == Action::Check ? "--check" : "--list") + " reads one FILE";
  else if (options.action == Action::FromFortune && !options.operands.empty())
    error = "too many arguments: --from-fortune reads only its FILE";
  else if (!options.file.empty() && options.operands.size() > 1)
    error = "too many arguments: --file takes the place of PATH, so at most a LABEL";
  return error.empty();
}

}  // namespace

bool parse_options(const std::vector<std::string> &args, Options &options, std::string &error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    if (arg == "--") {
      options.operands.insert(options.operands.end(), args.begin() + i + 1, args.end());
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') {
      options.operands.push_back(arg);
      continue;
    }
    // -DFILE is -D FILE, as short options go.
    bool short_joined = arg.starts_with("-D") && arg.size() > 2;
    std::string name = short_joined ? "-D" : arg.substr(0, arg.find('='));
    bool inline_value = short_joined || name.size() < arg.size();
    auto value = [&](std::string &out) {
      if (inline_value) {
        out = arg.substr(name.size() + !short_joined);
        return true;
      }
      if (i + 1 >= args.size()) {
        error = "option '" + name + "' needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto no_value = [&] {
      if (inline_value) error = "option '" + name + "' takes no value";
      return !inline_value;
    };
    auto bad_value = [&](const std::string &given) {
      error = "invalid value '" + given + "' for '" + name + "'";
      return false;
    };

    std::string given;
    if (name == "--help" || name == "-h") {
      if (!no_value()) return false;
      options.action = Action::Help;
    } else if (name == "--version") {
      if (!no_value()) return false;
      options.action = Action::Version;
    } else if (name == "--utf8") {
      if (!no_value()) return false;
      options.utf8 = true;
    } else if (name == "--color") {
      // Alone it means always; the next word is its value only when it is one.
      if (inline_value) {
        if (!value(given)) return false;
        if (!parse_color(given, options.color)) return bad_value(given);
      } else if (i + 1 < args.size() && parse_color(args[i + 1], options.color)) {
        ++i;
      } else {
        options.color = ColorMode::Always;
      }
    } else if (name == "--pick") {
      if (!value(given)) return false;
      if (!parse_pick(given, options.pick)) return bad_value(given);
    } else if (name == "--home") {
      if (!value(options.home)) return false;
      if (options.home.empty()) return bad_value("");
    } else if (name == "--dropfile" || name == "-D") {
      if (!value(options.drop_file)) return false;
      if (options.drop_file.empty()) return bad_value("");
    } else if (name == "--timeout") {
      if (!value(given)) return false;
      if (!parse_timeout(given, options.timeout)) return bad_value(given);
    } else if (name == "--crlf") {
      if (!no_value()) return false;
      options.crlf = true;
    } else if (name == "--telnet") {
      // Alone it serves; its value only after "=", so that a LABEL may follow.
      if (inline_value && !value(given)) return false;
      if (!inline_value || given == "serve")
        options.telnet = Telnet::Mode::Serve;
      else if (given == "proxy")
        options.telnet = Telnet::Mode::Proxy;
      else
        return bad_value(given);
    } else if (name == "--dropfile-format") {
      if (!value(given)) return false;
      options.drop_format = format_called(given);
      if (!options.drop_format) return bad_value(given);
    } else if (name == "--log") {
      if (!value(options.log)) return false;
      if (options.log.empty()) return bad_value("");
    } else if (name == "--plugin") {
      if (!value(options.plugin)) return false;
      if (options.plugin.empty()) return bad_value("");
    } else if (name == "--check" || name == "--list" || name == "--from-fortune") {
      // The sysop's tools: each names its file as an operand, or after "=".
      Action tool = name == "--check"  ? Action::Check
                    : name == "--list" ? Action::List
                                       : Action::FromFortune;
      if (options.action != Action::Run && options.action != tool) {
        error = "only one of --check, --list and --from-fortune at a time";
        return false;
      }
      options.action = tool;
      if (tool == Action::FromFortune) {
        if (!value(options.fortune)) return false;
        if (options.fortune.empty()) return bad_value("");
      } else if (inline_value) {
        if (!value(given)) return false;
        if (given.empty()) return bad_value("");
        options.operands.push_back(given);
      }
    } else if (name == "--no-wait") {
      if (!no_value()) return false;
      options.no_wait = true;
    } else if (name == "--file") {
      if (!value(options.file)) return false;
      if (options.file.empty()) return bad_value("");
    } else {
      error = "unknown option '" + name + "'";
      return false;
    }
  }
  if (!sysop_operands_fit(options, error)) return false;
  if (options.operands.size() > 2) {
    error = "too many arguments: at most a LABEL and a PATH";
    return false;
  }
  return true;
}

std::string usage(const std::string &program) {
  return "Usage: " + program +
         " [OPTION]... [LABEL [PATH]]\n"
         "       " +
         program +
         " --check|--list [FILE]\n"
         "       " +
         program +
         " --from-fortune FILE\n"
         "Show a random quote from a quote file, then wait for a key.\n"
         "\n"
         "LABEL is the plug-in's label (default ORVA); PATH is the quote file (at most 79\n"
         "characters; default QUOTES.DAT in the home folder).\n"
         "\n"
         "  --color[=WHEN]  colour the quote: always (also yes, force, and --color\n"
         "                  alone), never (no, none), or auto (tty, if-tty: on a terminal,\n"
         "                  unless NO_COLOR is set); default auto\n"
         "  --home DIR      the folder of QUOTES.DAT (default: the bundled quotes)\n"
         "  --pick N        show quote N (counted from 0, modulo the number of quotes)\n"
         "                  instead of a random one; 0 <= N <= 2147483647\n"
         "  --utf8          show bytes 128-255 of the quote file (code page 437) as UTF-8\n"
         "  --plugin FILE   run another plug-in module of the same host contract\n"
         "  --file FILE     read the quote file FILE, a path of any length, taken as it is\n"
         "  --no-wait       show the prompt, but do not wait for the key\n"
         "  --check [FILE]  report what in the quote file a caller would not expect, as\n"
         "                  FILE:LINE: warning: lines; exit 0 clean, 1 warnings, 2 error\n"
         "  --list [FILE]   show every quote, numbered as --pick counts, with no prompt\n"
         "  --from-fortune FILE\n"
         "                  write the fortune file FILE as a quote file on stdout\n"
         "\n"
         "As a BBS door:\n"
         "  -D, --dropfile FILE\n"
         "                  the caller's DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT:\n"
         "                  its line (the standard streams, or DOOR32.SYS's socket or\n"
         "                  serial descriptor), its emulation and time left; LF goes out\n"
         "                  as CR LF, keys typed before the prompt do not count, a\n"
         "                  hang-up ends the run quietly, and the run lasts 300 seconds\n"
         "                  at most\n"
         "  --timeout SECONDS\n"
         "                  end the run after this long (capped by the time left)\n"
         "  --dropfile-format NAME\n"
         "                  the drop file's format when neither its name nor its content\n"
         "                  tells: DOOR32.SYS, DOOR.SYS, DORINFO.DEF or CHAIN.TXT\n"
         "  --telnet[=serve] serve a telnet connection on the standard streams by itself\n"
         "                  (from inetd, tcpserver, socat or a systemd socket), as a\n"
         "                  door: character mode, 8-bit data, CR LF\n"
         "  --telnet=proxy  the caller's line carries a telnet connection that the BBS\n"
         "                  has negotiated: commands are no key, nothing is answered\n"
         "  --crlf          send every LF as CR LF\n"
         "  --log FILE      append one line per run: time, node, user, label\n"
         "\n"
         "  -h, --help      show this help and exit\n"
         "  --version       show the version and exit\n"
         "\n"
         "On a terminal any key ends the wait; otherwise one byte of standard input, or its\n"
         "end, does. The exit status is the plug-in's (0), also after a hang-up or when\n"
         "the time is up; 1 when the module cannot be loaded or misbehaves, or the drop\n"
         "file cannot be used; 2 for a bad option.\n";
}

}  // namespace door
