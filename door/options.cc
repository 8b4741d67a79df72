// SPDX-License-Identifier: MIT
// Parsing of quote-door's options by their table: long options, with their
// values after "=" or as the next argument, short ones, "-DFILE" as "-D FILE",
// and "--" ending the options.
#include "door/options.h"

#include <charconv>
#include <iterator>

#include "quote_format/quote_filter.h"

namespace door {

namespace {

// The words of --color=WHEN, as GNU ls takes them.
struct ColorWord {
  const char *word;
  ColorMode mode;
};
// Matched exactly, capitals included. The order here is also the order in which color_words lists
// them in an error.
constexpr ColorWord ColorWords[] = {
    {"always", ColorMode::Always}, {"yes", ColorMode::Always}, {"force", ColorMode::Always},
    {"never", ColorMode::Never},   {"no", ColorMode::Never},   {"none", ColorMode::Never},
    {"auto", ColorMode::Auto},     {"tty", ColorMode::Auto},   {"if-tty", ColorMode::Auto},
};

constexpr int32_t HighestPick = INT32_MAX;
// 31622400 seconds, a leap year, which fits the 32-bit int that timeout holds on the usual
// platforms.
constexpr int LongestTimeout = 366 * 24 * 3600;

// Leaves mode alone when no word fits, which lets parse_options try a following word and drop the
// attempt.
bool parse_color(const std::string &value, std::optional<ColorMode> &mode) {
  for (const ColorWord &word : ColorWords) {
    if (value == word.word) {
      mode = word.mode;
      return true;
    }
  }
  return false;
}

std::string color_words() {
  std::string words;
  size_t count = std::size(ColorWords);
  // Nothing goes before the first word, " or " before the last and ", " before the others:
  // "always, yes, ... tty or if-tty".
  for (size_t i = 0; i < count; ++i)
    words += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(ColorWords[i].word);
  return words;
}

// What the option takes, for the error that refuses a value; empty for the
// rows whose own checks say it.
std::string values_taken(const OptionRow &row) {
  switch (row.effect) {
    case Effect::Text:
    case Effect::Tool:
      return std::string(row.value_name) + " may not be empty";
    case Effect::Color:
      return color_words();
    case Effect::Pick:
      return "a whole number from 0 to " + std::to_string(HighestPick);
    case Effect::Timeout:
      return "whole seconds from 1 to " + std::to_string(LongestTimeout) + " (a year)";
    case Effect::Length:
      return "a whole number of bytes from 0 to " + std::to_string(INT32_MAX);
    case Effect::Telnet:
      return "serve, proxy, raw, yes or no";
    case Effect::Charset:
      return "auto, cp437, utf8 or ascii";
    case Effect::Columns:
      return "a whole number of columns from 1 to 999";
    case Effect::FileCharset:
      return "auto, cp437 or utf8";
    // QuoteFile, Connect and DropFormat append their own reason after bad_value, so text from here
    // would give them two.
    default:
      return "";
  }
}

// A whole number from low to high, and nothing after it.
template <typename Number>
bool parse_number(const std::string &value, Number low, Number high, std::optional<Number> &out) {
  Number number = 0;
  auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars takes no leading space or plus sign. "12x" stops before the end, "" is no number,
  // 2147483648 overflows an int32_t and "-1" parses but falls below low; each is refused here.
  if (status != std::errc() || end != value.data() + value.size() || number < low || number > high)
    return false;
  // Written only once all checks have passed, so a refused value keeps the earlier setting.
  out = number;
  return true;
}

// --check and --list read FILEs, --from-fortune more FILEs; --file stands for
// PATH and, given more than once, leaves no one file for --pick to number.
bool sysop_operands_fit(const Options &options, std::string &error) {
  bool tool = options.action == Action::Tool;
  bool listing = tool && options.tool == Tool::List;
  // --list's FILEs take the place of the --file list.
  size_t picked =
      listing && !options.operands.empty() ? options.operands.size() : options.files.size();
  // The first rule that fails gives the one error. With "--list a b --pick 3", picked is 2 and the
  // run is refused; with "--list a --pick 3" it is 1, however many --file options there are.
  if (!tool && !options.files.empty() && options.operands.size() > 1)
    error = "too many arguments: --file takes the place of PATH, so at most a LABEL";
  else if (!tool && options.operands.size() > 2)
    error = "too many arguments: at most a LABEL and a PATH";
  else if (!options.into.empty() && !(tool && options.tool == Tool::FromFortune))
    error = "--into goes with --from-fortune";
  else if (options.strict && options.into.empty())
    error = "--strict goes with --into";
  else if (options.pick && picked > 1 && (!tool || listing))
    error = "--pick numbers the quotes of one file, and " + std::to_string(picked) +
            " quote files are given" + (listing ? ": name one, as --list FILE --pick N" : "");
  // An empty error means success, so the caller has to pass error in empty.
  return error.empty();
}

}  // namespace

const OptionRow *find_option(std::string_view name, bool &negated) {
  negated = false;
  for (const OptionRow &row : option_rows()) {
    // Only a dash and one letter get this far; the test for letter 0 skips the rows without a
    // short name.
    if (name.size() == 2 && name[0] == '-' && row.letter != 0 && name[1] == row.letter) return &row;
    if (!name.starts_with("--")) continue;
    std::string_view long_name = name.substr(2);
    // The exact name is tried before the negated form, so "--no-wait" finds the row no-wait with
    // negated still false, while "--no-crlf" finds crlf with negated true. "--no-color" finds
    // nothing, as color is not negatable.
    if (long_name == row.name) return &row;
    if (row.negatable && long_name.starts_with("no-") && long_name.substr(3) == row.name) {
      negated = true;
      return &row;
    }
  }
  return nullptr;
}

bool apply_option(const OptionRow &row, std::string_view named, bool negated,
                  const std::string *value, Options &options, std::string &error) {
  // Returns false so that a case can end in "|| bad_value()"; the cases with a reason of their own
  // call it first and then add to error.
  auto bad_value = [&] {
    error =
        "invalid value '" + (value ? *value : std::string()) + "' for '" + std::string(named) + "'";
    std::string taken = values_taken(row);
    if (!taken.empty()) error += ": " + taken;
    return false;
  };
  // Cases that read *value without a test rely on parse_options, which refuses a Required option
  // that has no value. Any other caller has to do the same.
  switch (row.effect) {
    case Effect::Flag:
      options.*row.flag = !negated;
      return true;
    case Effect::Text:
      if (value->empty()) return bad_value();
      options.*row.text = *value;
      return true;
    case Effect::QuoteFile: {
      QuoteSource source;
      std::string reason;
      if (!parse_quote_source(*value, source, reason)) {
        bad_value();
        error += ": " + reason;
        return false;
      }
      options.files.push_back(source);
      return percentages_fit(options.files, error);
    }
    case Effect::Color:
      if (!value) options.color = ColorMode::Always;
      return !value || parse_color(*value, options.color) || bad_value();
    case Effect::Charset:
      // A row without a value is --utf8 or its negation; --charset has a value and goes on to the
      // lookup below.
      if (row.operand == Operand::None) {
        options.charset = negated ? Charset::Auto : Charset::Utf8;
        return true;
      }
      if (auto charset = charset_called(*value)) {
        options.charset = *charset;
        return true;
      }
      return bad_value();
    case Effect::Columns:
      return parse_number(*value, 1, 999, options.columns) || bad_value();
    case Effect::Pick:
      return parse_number<int32_t>(*value, 0, HighestPick, options.pick) || bad_value();
    case Effect::Length:
      // The option alone sets the default length, for --short and --long alike; row.length says
      // which of the two limits it is.
      if (!value) options.*row.length = static_cast<int32_t>(DefaultShortLength);
      return !value || parse_number<int32_t>(*value, 0, INT32_MAX, options.*row.length) ||
             bad_value();
    case Effect::Timeout:
      return parse_number(*value, 1, LongestTimeout, options.timeout) || bad_value();
    case Effect::Telnet: {
      // yes and no as the configuration file's flags have them.
      bool raw = value && *value == "raw";
      // raw clears telnet too, since plain bytes are not a telnet mode; telnet_raw below is what
      // tells it from "no".
      if (negated || raw || (value && *value == "no"))
        options.telnet.reset();
      else if (!value || *value == "serve" || *value == "yes")
        options.telnet = Telnet::Mode::Serve;
      else if (*value == "proxy")
        options.telnet = Telnet::Mode::Proxy;
      else
        return bad_value();
      // Set on each accepted value, so a later --telnet=proxy undoes an earlier --telnet=raw. A
      // refused word has returned before this.
      options.telnet_raw = raw;
      return true;
    }
    case Effect::Connect: {
      LoopbackAddress address;
      if (!parse_loopback_address(*value, address)) {
        bad_value();
        error +=
            ": a port from 1 to 65535, or ADDRESS:PORT with a numeric loopback address "
            "(127.0.0.0/8, or [::1])";
        return false;
      }
      options.connect = address;
      return true;
    }
    case Effect::FileCharset:
      if (*value == "auto")
        options.file_charset.reset();
      else if (*value == "cp437")
        options.file_charset = runtime::FileCharset::Cp437;
      else if (*value == "utf8")
        options.file_charset = runtime::FileCharset::Utf8;
      else
        return bad_value();
      return true;
    case Effect::DropFormat: {
      std::optional<DropFormat> format = format_called(*value);
      if (!format) {
        bad_value();
        error += ": " + format_names() + ", with or without the extension";
        return false;
      }
      options.drop_format = format;
      return true;
    }
    case Effect::Tool:
      // The same tool may be named again, so "--check=a --check=b" collects two operands, but
      // --check with --list is refused.
      if (options.action != Action::Run &&
          (options.action != Action::Tool || options.tool != row.tool)) {
        error = "only one of " + tool_names() + " at a time";
        return false;
      }
      options.action = Action::Tool;
      options.tool = row.tool;
      if (!value) return true;
      if (value->empty()) return bad_value();
      if (row.text)
        options.*row.text = *value;
      else
        options.operands.push_back(*value);
      return true;
    case Effect::Help:
      options.action = Action::Help;
      return true;
    case Effect::Version:
      options.action = Action::Version;
      return true;
  }
  return false;
}

bool is_door_run(const Options &options) {
  // Judged by the settings as they ended up, so "--telnet --no-telnet" alone is no door run.
  return options.action == Action::Run &&
         (!options.drop_file.empty() || options.telnet || options.connect);
}

bool names_door_run(const std::vector<std::string> &args) {
  bool door = false, tool = false;
  for (const std::string &arg : args) {
    if (arg == "--") break;
    if (arg.size() < 2 || arg[0] != '-') continue;
    bool negated = false;
    // Cuts the argument down to its option name: "--connect=2323" to "--connect", "-DFILE" to
    // "-D". The row points into the table, so it outlives the temporary string.
    const OptionRow *row =
        find_option(arg[1] == '-' ? arg.substr(0, arg.find('=')) : arg.substr(0, 2), negated);
    if (!row || negated) continue;
    door = door || row->makes_door_run;
    tool = tool || row->effect == Effect::Tool;
  }
  // Decided after the whole scan, so a tool counts wherever it stands among the arguments.
  return door && !tool;
}

bool parse_options(const std::vector<std::string> &args, Options &options, std::string &error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    if (arg == "--") {
      options.operands.insert(options.operands.end(), args.begin() + i + 1, args.end());
      break;
    }
    // A lone "-" and an empty argument are operands, not options.
    if (arg.size() < 2 || arg[0] != '-') {
      options.operands.push_back(arg);
      continue;
    }
    bool negated = false;
    // A short option that takes a value may have it joined: -DFILE.
    const OptionRow *row =
        arg[1] != '-' && arg.size() > 2 ? find_option(arg.substr(0, 2), negated) : nullptr;
    // "-DFILE" splits into "-D" and "FILE". "-hx" does not, as -h takes no value; it stays whole
    // and ends as an unknown option.
    bool short_joined = row && row->operand == Operand::Required;
    std::string name = short_joined ? arg.substr(0, 2) : arg.substr(0, arg.find('='));
    std::optional<std::string> value;
    if (short_joined)
      value = arg.substr(2);
    else if (name.size() < arg.size())
      value = arg.substr(name.size() + 1);
    row = find_option(name, negated);
    if (!row) {
      error = "unknown option '" + name + "'";
      return false;
    }
    // "--utf8=x" and "--no-telnet=proxy" end here. An empty value after "=" counts as given.
    if (value && (row->operand == Operand::None || negated)) {
      error = "option '" + name + "' takes no value";
      return false;
    }
    if (!value && row->operand == Operand::Required) {
      if (i + 1 >= args.size()) {
        error = "option '" + name + "' needs a value";
        return false;
      }
      // Takes the next argument whatever it looks like, even one with a leading dash, and steps i
      // past it.
      value = args[++i];
    }
    // An optional value may be the next word, when it is one the option takes.
    std::string ignored;
    // "--color never" uses up both words. "--color FILE" fails here without changing color, so the
    // option is applied alone below and FILE becomes an operand in the next round. The message
    // goes to ignored, because text left in error would make sysop_operands_fit report a failure.
    if (!value && row->operand == Operand::Optional && i + 1 < args.size() &&
        apply_option(*row, name, false, &args[i + 1], options, ignored)) {
      ++i;
      continue;
    }
    // A null pointer means no value and an empty string an empty one: "--color" means always,
    // "--color=" is an error.
    if (!apply_option(*row, name, negated, value ? &*value : nullptr, options, error)) return false;
  }
  // Checked last, because these rules join options and operands that may come in any order.
  return sysop_operands_fit(options, error);
}

}  // namespace door
