// SPDX-License-Identifier: MIT
// quote-door's command line: the table of options, what command lines set,
// the errors of bad ones, and --help and the manual listing every option.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "door/options.h"

namespace {

using door::Options;

// The fields that the command line set, in a fixed order, so that a case
// names what it expects in one line.
std::string described(const Options &options) {
  std::ostringstream out;
  // The words are looked up by the enumerators' integer values, so each list must keep the order
  // of its enum. An enumerator added to one of them needs its word at the same place here, or the
  // lookup names the wrong one or reads past the array.
  static constexpr const char *Actions[] = {"run", "help", "version", "tool"};
  static constexpr const char *Tools[] = {"check", "list", "from-fortune"};
  static constexpr const char *Colors[] = {"auto", "always", "never"};
  out << Actions[static_cast<int>(options.action)];
  if (options.action == door::Action::Tool) out << ":" << Tools[static_cast<int>(options.tool)];
  if (options.color) out << " color=" << Colors[static_cast<int>(*options.color)];
  if (options.pick) out << " pick=" << *options.pick;
  if (options.timeout) out << " timeout=" << *options.timeout;
  // An empty text counts as not set, so a field given an empty value could not be told from one
  // never given.
  for (auto [name, text] : {std::pair{"home", &options.home},
                            {"plugin", &options.plugin},
                            {"dropfile", &options.drop_file},
                            {"log", &options.log},
                            {"fortune", &options.fortune}})
    if (!text->empty()) out << " " << name << "=" << *text;
  // Auto prints nothing, so --charset=ascii followed by --charset=auto is expected to give plain
  // "run", the same as no option at all.
  if (options.charset != door::Charset::Auto)
    out << " charset=" << door::charset_name(options.charset);
  if (options.columns) out << " columns=" << *options.columns;
  for (auto [name, flag] : {std::pair{"crlf", options.crlf}, {"no-wait", options.no_wait}})
    if (flag) out << " " << name;
  if (options.telnet)
    out << " telnet=" << (*options.telnet == door::Telnet::Mode::Serve ? "serve" : "proxy");
  if (options.drop_format) out << " dropfile-format=" << door::format_name(*options.drop_format);
  for (const door::QuoteSource &file : options.files)
    out << " file=" << (file.percent ? std::to_string(*file.percent) + "%:" : "") << file.path;
  for (const std::string &operand : options.operands) out << " [" << operand << "]";
  return out.str();
}

struct Case {
  std::vector<std::string> args;
  const char *expected;  // what described() gives, or the error
};

// The largest values accepted are pinned here, 2147483647 for --pick, 31622400 for --timeout and
// 999 for --columns; the next test refuses the value one above each. A change of a limit has to
// move both.
TEST(OptionTable, CommandLinesSetWhatTheyName) {
  // An option that must have a value takes the next word, as --home does. --color and --telnet
  // take it only when it is one of their own words, so L stays an operand. --check leaves it as an
  // operand, and a FILE attached with = becomes the first operand, so --check=q.txt and --check
  // q.txt both give [q.txt].
  const Case cases[] = {
      {{}, "run"},
      {{"L", "q.txt"}, "run [L] [q.txt]"},
      {{"--color"}, "run color=always"},
      {{"--color", "never"}, "run color=never"},
      // The next word is the colour's only when it is one of its words.
      {{"--color", "L"}, "run color=always [L]"},
      {{"--color", "--pick", "1"}, "run color=always pick=1"},
      {{"--color=tty"}, "run color=auto"},
      {{"--home", "/srv"}, "run home=/srv"},
      {{"--home=/srv"}, "run home=/srv"},
      {{"--pick", "2147483647"}, "run pick=2147483647"},
      {{"-D", "door32.sys"}, "run dropfile=door32.sys"},
      {{"-Ddoor32.sys"}, "run dropfile=door32.sys"},
      {{"--dropfile=DOOR.SYS"}, "run dropfile=DOOR.SYS"},
      {{"--timeout", "31622400"}, "run timeout=31622400"},
      {{"--utf8", "--crlf", "--telnet", "--no-wait"}, "run charset=utf8 crlf no-wait telnet=serve"},
      {{"--charset", "cp437"}, "run charset=cp437"},
      {{"--charset=ascii"}, "run charset=ascii"},
      {{"--charset=ascii", "--charset=auto"}, "run"},
      // --utf8 is --charset=utf8, and --no-utf8 the default again, whichever set it.
      {{"--charset=ascii", "--utf8"}, "run charset=utf8"},
      {{"--charset=cp437", "--no-utf8"}, "run"},
      {{"--columns", "40"}, "run columns=40"},
      {{"--columns=1", "--columns=999"}, "run columns=999"},
      {{"--telnet=proxy", "L"}, "run telnet=proxy [L]"},
      {{"--telnet", "L"}, "run telnet=serve [L]"},
      {{"--telnet", "proxy"}, "run telnet=proxy"},
      {{"--telnet=proxy", "--no-telnet"}, "run"},
      {{"--telnet=proxy", "--telnet=no"}, "run"},
      {{"--telnet=yes"}, "run telnet=serve"},
      {{"--dropfile-format", "chain.txt"}, "run dropfile-format=CHAIN.TXT"},
      {{"--dropfile-format=dorinfo"}, "run dropfile-format=DORINFO.DEF"},
      // The last of a flag and its --no- form counts.
      {{"--utf8", "--no-utf8", "--no-crlf", "--crlf"}, "run crlf"},
      {{"--log", "q.log", "--plugin", "m.so"}, "run plugin=m.so log=q.log"},
      {{"--home", "a", "--home", "b"}, "run home=b"},
      {{"--file", "q.txt", "L"}, "run file=q.txt [L]"},
      {{"--check"}, "tool:check"},
      {{"--check", "q.txt"}, "tool:check [q.txt]"},
      {{"--check=q.txt"}, "tool:check [q.txt]"},
      {{"--check", "a", "b"}, "tool:check [a] [b]"},
      {{"--list=a", "b"}, "tool:list [a] [b]"},
      {{"--file", "a", "--file", "30%:b", "--file", "70%:c"}, "run file=a file=30%:b file=70%:c"},
      {{"--list", "--list"}, "tool:list"},
      {{"--from-fortune", "f"}, "tool:from-fortune fortune=f"},
      {{"--from-fortune", "f", "g", "h"}, "tool:from-fortune fortune=f [g] [h]"},
      {{"--check", "--help"}, "help"},
      {{"-h"}, "help"},
      {{"--version"}, "version"},
      {{"--", "--pick", "-h"}, "run [--pick] [-h]"},
      {{"-"}, "run [-]"},
  };
  for (const Case &c : cases) {
    Options options;
    std::string error;
    EXPECT_TRUE(door::parse_options(c.args, options, error)) << error;
    EXPECT_EQ(described(options), c.expected) << testing::PrintToString(c.args);
    EXPECT_EQ(error, "");
  }
}

// The whole message is compared, so these rows fix the wording too. The option is named as it was
// typed: -D is not turned into --dropfile, and --no-utf8=yes is reported under its --no- name.
TEST(OptionTable, BadCommandLinesSayWhyInOneLine) {
  // Letters do not combine: -hx is one unknown option, not -h and -x. In the row whose percentages
  // add up to 110%, the file b has none and so does not appear in the figures.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-hx"}, "unknown option '-hx'"},
      {{"--no-wait=1"}, "option '--no-wait' takes no value"},
      {{"--no-no-wait"}, "unknown option '--no-no-wait'"},
      {{"--no-home"}, "unknown option '--no-home'"},
      {{"--no-utf8=yes"}, "option '--no-utf8' takes no value"},
      {{"-h=yes"}, "option '-h' takes no value"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"--pick"}, "option '--pick' needs a value"},
      {{"-D"}, "option '-D' needs a value"},
      {{"--color=sometimes"},
       "invalid value 'sometimes' for '--color': always, yes, force, never, no, none, auto, tty or "
       "if-tty"},
      {{"--color=bogus"},
       "invalid value 'bogus' for '--color': always, yes, force, never, no, none, auto, tty or "
       "if-tty"},
      {{"--color="},
       "invalid value '' for '--color': always, yes, force, never, no, none, auto, tty or if-tty"},
      {{"--pick", "-1"}, "invalid value '-1' for '--pick': a whole number from 0 to 2147483647"},
      {{"--pick", "2147483648"},
       "invalid value '2147483648' for '--pick': a whole number from 0 to 2147483647"},
      {{"--pick=12abc"}, "invalid value '12abc' for '--pick': a whole number from 0 to 2147483647"},
      {{"--timeout", "0"},
       "invalid value '0' for '--timeout': whole seconds from 1 to 31622400 (a year)"},
      {{"--timeout", "31622401"},
       "invalid value '31622401' for '--timeout': whole seconds from 1 to 31622400 (a year)"},
      {{"--home="}, "invalid value '' for '--home': DIR may not be empty"},
      {{"--telnet=relay"}, "invalid value 'relay' for '--telnet': serve, proxy, raw, yes or no"},
      {{"--charset=latin1"}, "invalid value 'latin1' for '--charset': auto, cp437, utf8 or ascii"},
      {{"--charset=UTF-8"}, "invalid value 'UTF-8' for '--charset': auto, cp437, utf8 or ascii"},
      {{"--charset"}, "option '--charset' needs a value"},
      {{"--columns", "0"},
       "invalid value '0' for '--columns': a whole number of columns from 1 to 999"},
      {{"--columns", "1000"},
       "invalid value '1000' for '--columns': a whole number of columns from 1 to 999"},
      {{"--columns=40x25"},
       "invalid value '40x25' for '--columns': a whole number of columns from 1 to 999"},
      {{"--no-telnet=proxy"}, "option '--no-telnet' takes no value"},
      {{"--dropfile-format", "door33.sys"},
       "invalid value 'door33.sys' for '--dropfile-format': DOOR32.SYS, DOOR.SYS, DORINFO.DEF or "
       "CHAIN.TXT, with or without the extension"},
      {{"-D", ""}, "invalid value '' for '-D': FILE may not be empty"},
      {{"--check="}, "invalid value '' for '--check': FILE may not be empty"},
      {{"--from-fortune="}, "invalid value '' for '--from-fortune': FILE may not be empty"},
      {{"--check", "--list"}, "only one of --check, --list and --from-fortune at a time"},
      {{"--help", "--check"}, "only one of --check, --list and --from-fortune at a time"},
      {{"--file", "101%:a"},
       "invalid value '101%:a' for '--file': a percentage from 1 to 100, not 101%"},
      {{"--file", "60%:a", "--file", "b", "--file", "50%:c"},
       "the quote files' percentages add up to 110% (60% + 50%), over 100%"},
      {{"--file", "a", "--file", "b", "--pick", "1"},
       "--pick numbers the quotes of one file, and 2 quote files are given"},
      {{"--file", "q", "L", "P"},
       "too many arguments: --file takes the place of PATH, so at most a LABEL"},
      {{"one", "two", "three"}, "too many arguments: at most a LABEL and a PATH"},
  };
  for (const Case &c : cases) {
    Options options;
    std::string error;
    EXPECT_FALSE(door::parse_options(c.args, options, error)) << testing::PrintToString(c.args);
    EXPECT_EQ(error, c.expected) << testing::PrintToString(c.args);
  }
}

TEST(OptionTable, EveryRowIsWhole) {
  std::set<std::string> names;
  for (const door::OptionRow &row : door::option_rows()) {
    std::string name = row.name;
    EXPECT_TRUE(names.insert(name).second) << name << " is in the table twice";
    EXPECT_FALSE(std::string(row.help).empty()) << name;
    EXPECT_EQ(std::string(row.value_name).empty(), row.operand == door::Operand::None) << name;
    // Starts as true so that the lookup has to write false itself; an output left untouched would
    // fail the check below.
    bool negated = true;
    // Addresses are compared, not contents: find_option must return a pointer into the table that
    // option_rows gives, so a copy of an equal row would fail.
    EXPECT_EQ(door::find_option("--" + name, negated), &row);
    EXPECT_FALSE(negated) << name;
    if (row.negatable) {
      EXPECT_EQ(door::find_option("--no-" + name, negated), &row) << name;
      EXPECT_TRUE(negated) << name;
      // Only these three effects may have a --no- form. A row with another effect that is made
      // negatable fails here until its effect is added to the list.
      EXPECT_TRUE(row.effect == door::Effect::Flag || row.effect == door::Effect::Telnet ||
                  row.effect == door::Effect::Charset)
          << name;
    }
    if (row.letter) {
      EXPECT_EQ(door::find_option(std::string("-") + row.letter, negated), &row);
    }
  }
}

// Whether text holds name as a whole word: not followed by more of a name.
bool names(const std::string &text, const std::string &name) {
  // A match that is only the beginning of a longer name does not end the search. Looking for
  // --dropfile in "--dropfile-format --dropfile", the first match is followed by a hyphen, so the
  // search goes on one character later and finds the second, which ends the text.
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    size_t end = at + name.size();
    // This has to come before text[end] is examined: a name that ends the text has no next
    // character, and it is whole.
    if (end == text.size()) return true;
    char next = text[end];
    // The cast is needed because std::isalnum is undefined for a negative char, which a byte above
    // 127 can be. A backslash continues the name only as roff's \-, so a font change such as \fR
    // after a name ends it.
    bool more = std::isalnum(static_cast<unsigned char>(next)) || next == '-' ||
                (next == '\\' && text.compare(end, 2, "\\-") == 0);
    if (!more) return true;
  }
  return false;
}

// The line after each .TP of the OPTIONS section: the tag of an entry.
std::vector<std::string> manual_entries() {
  std::ifstream page(QUOTE_DOOR_MANUAL);
  // EXPECT, not ASSERT, because ASSERT returns without a value and this function has to return
  // one. An unreadable page thus gives an empty list, which the caller stops on.
  EXPECT_TRUE(page.good()) << QUOTE_DOOR_MANUAL;
  std::vector<std::string> tags;
  std::string line;
  bool in_options = false;
  for (bool tag_next = false; std::getline(page, line);) {
    if (line.starts_with(".SH ")) in_options = line == ".SH OPTIONS";
    // tag_next still tells about the line before, so this must come ahead of the line that sets it
    // again. Of ".TP", "\-\-check" and a line of text, only the second is kept.
    if (tag_next && in_options) tags.push_back(line);
    tag_next = line == ".TP";
  }
  return tags;
}

// The manual's way of writing a name: "\-\-from\-fortune".
std::string in_roff(const std::string &name) {
  std::string escaped;
  for (char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
  return escaped;
}

// Each sysop's tool is one row, whose option, FILE and line of the usage come
// from it.
TEST(OptionTable, EveryToolIsAnOptionAndALineOfTheUsage) {
  std::string help = door::usage("quote-door");
  // Only the part above the description is searched below, so that an option's entry further down
  // cannot stand in for its line of the usage. The text looked for must match the description's
  // first words: when find gives npos, substr keeps the whole help.
  std::string head = help.substr(0, help.find("\nShow a random quote"));
  for (const door::ToolRow &tool : door::ToolRows) {
    std::string name = std::string("--") + tool.name;
    bool negated = true;
    const door::OptionRow *row = door::find_option(name, negated);
    ASSERT_NE(row, nullptr) << name << " is no option";
    EXPECT_EQ(row->effect, door::Effect::Tool) << name;
    EXPECT_EQ(row->tool, tool.tool) << name;
    EXPECT_EQ(row->operand, tool.file_required ? door::Operand::Required : door::Operand::Attached)
        << name;
    Options options;
    std::string error;
    // Two words serve both kinds of tool: --from-fortune takes a.txt as its FILE and leaves b.txt
    // as an operand, while --check and --list leave both as operands.
    ASSERT_TRUE(door::parse_options({name, "a.txt", "b.txt"}, options, error)) << error;
    EXPECT_EQ(options.action, door::Action::Tool) << name;
    EXPECT_EQ(options.tool, tool.tool) << name;
    std::string usage_line = tool.file_required ? name + " FILE..." : name;
    EXPECT_TRUE(names(head, usage_line)) << usage_line << " is not in the usage:\n" << head;
  }
  Options options;
  std::string error;
  EXPECT_FALSE(door::parse_options({"--list", "--from-fortune", "f"}, options, error));
  EXPECT_EQ(error, "only one of --check, --list and --from-fortune at a time");
  EXPECT_NE(head.find("  quote-door --check|--list [FILE]...\n"), std::string::npos) << head;
}

TEST(OptionTable, HelpAndTheManualListEveryOption) {
  std::string help = door::usage("quote-door");
  std::vector<std::string> tags = manual_entries();
  // Stops when the page could not be read or its OPTIONS section was not found, instead of
  // reporting every option as missing.
  ASSERT_GT(tags.size(), 10u);
  for (const door::OptionRow &row : door::option_rows()) {
    // A row may have up to three spellings, and each must be found on its own: a negatable option
    // documented only as --crlf fails for --no-crlf.
    std::vector<std::string> shown = {std::string("--") + row.name};
    if (row.negatable) shown.push_back(std::string("--no-") + row.name);
    if (row.letter) shown.push_back(std::string("-") + row.letter);
    for (const std::string &name : shown) {
      EXPECT_TRUE(names(help, name)) << name << " is not in --help";
      // names() looks inside the tag, so one entry may cover several spellings and carry the name
      // of its value. The name is put in roff's form first, since a plain hyphen would not match
      // the page's \-.
      bool entry = std::any_of(tags.begin(), tags.end(),
                               [&](const std::string &tag) { return names(tag, in_roff(name)); });
      EXPECT_TRUE(entry) << name << " has no .TP entry in the manual's OPTIONS";
    }
  }
}

// The drop-file formats are listed in the help from their own table.
TEST(OptionTable, HelpWritesInTheListsOfTheDropFileFormats) {
  std::string help = door::usage("quote-door");
  EXPECT_EQ(help.find('{'), std::string::npos) << "a list left unwritten:\n" << help;
  for (const char *name :
       {"DOOR32.SYS,", "DOOR.SYS,", "DORINFOn.DEF", "DORINFO.DEF", "CHAIN.TXT", "DOOR32.SYS's"})
    EXPECT_TRUE(names(help, name)) << name << " is not in --help";
}

TEST(OptionTable, HelpKeepsToEightyColumns) {
  std::istringstream help(door::usage("quote-door"));
  std::string line;
  // The first line is taken off and compared whole; the loop then goes on from the second. getline
  // drops the newline, so it does not count towards the 80.
  std::getline(help, line);
  EXPECT_EQ(line, "Usage: quote-door [OPTION]... [LABEL [PATH]]");
  while (std::getline(help, line)) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
