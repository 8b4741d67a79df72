// SPDX-License-Identifier: MIT
// A run's settings from the configuration file and the command line: the
// file's keys as the option table's, the command line over them, the errors
// with their lines, and which file is read.
#include "door/configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

using door::Options;
using testing_support::TempDir;

// What the settings set, in one line: only what these cases touch.
std::string described(const Options &options) {
  // Each part is written with a space before it, and the last line drops the first of them.
  std::ostringstream out;
  // Indexed by the enumerator's value, so the words must keep the order of the enumeration.
  static constexpr const char *Colors[] = {"auto", "always", "never"};
  // An option that was never set prints nothing, which tells it apart from one set to its default:
  // an unset color is not color=auto.
  if (options.color) out << " color=" << Colors[static_cast<int>(*options.color)];
  if (options.timeout) out << " timeout=" << *options.timeout;
  if (options.pick) out << " pick=" << *options.pick;
  // The first pair spells out the type, a name and a pointer to the string, and the rest follow
  // it. The pointers save copying the strings.
  for (auto [name, text] :
       {std::pair{"home", &options.home}, {"plugin", &options.plugin}, {"log", &options.log}})
    if (!text->empty()) out << " " << name << "=" << *text;
  if (options.charset != door::Charset::Auto)
    out << " charset=" << door::charset_name(options.charset);
  // For telnet this shows only that a value is set, not which one.
  for (auto [name, flag] :
       {std::pair{"crlf", options.crlf}, {"telnet", options.telnet.has_value()}})
    if (flag) out << " " << name;
  // A quote file with a share prints as 30%:b, one without as its path alone.
  for (const door::QuoteSource &file : options.files)
    out << " file=" << (file.percent ? std::to_string(*file.percent) + "%:" : "") << file.path;
  for (const std::string &operand : options.operands) out << " [" << operand << "]";
  return out.str().empty() ? "nothing" : out.str().substr(1);
}

// One configuration file's text with the arguments that follow --config, and the single line that
// must come out, whether settings or an error.
struct Case {
  const char *what;
  std::string file;
  std::vector<std::string> args;
  std::string expected;  // described(), or the error with "C" for the file's path
};

TEST(Configuration, TheFileThenTheCommandLine) {
  const Case cases[] = {
      {"an empty file sets nothing", "", {}, "nothing"},
      {"a comment sets nothing", "# home = /srv\n", {}, "nothing"},
      {"every key",
       "home = /srv/q\nfile = a\nlog = /l\ntimeout = 60\ncolor = never\nutf8 = yes\ncrlf = yes\n"
       "plugin = m.so\ntelnet = yes\n",
       {},
       "color=never timeout=60 home=/srv/q plugin=m.so log=/l charset=utf8 crlf telnet file=a"},
      {"a flag turned off in the file", "utf8 = yes\nutf8 = no\n", {}, "nothing"},
      {"a key twice: the last wins", "timeout = 60\ntimeout = 90\n", {}, "timeout=90"},
      {"files add up, as on the command line", "file = a\nfile = 30%:b\n", {}, "file=a file=30%:b"},
      {"the command line wins",
       "home = /a\ncolor = never\n",
       {"--home", "/b", "--color"},
       "color=always home=/b"},
      {"--no-FLAG over a flag of the file",
       "utf8 = yes\ncrlf = yes\ntelnet = yes\n",
       {"--no-utf8", "--no-telnet"},
       "crlf"},
      {"a --file list replaces the file's",
       "file = a\nfile = b\n",
       {"--file", "c", "L"},
       "file=c [L]"},
      {"--pick with the file's one quote file", "file = a\n", {"--pick", "2"}, "pick=2 file=a"},
      {"an unknown key, and the closest",
       "hom = /srv\n",
       {},
       "C:1: unknown key 'hom'; the closest key is 'home'"},
      {"a --no- form is no key",
       "\nno-utf8 = yes\n",
       {},
       "C:2: unknown key 'no-utf8'; the closest key is 'utf8'"},
      {"an option that is no key",
       "pick = 3\n",
       {},
       "C:1: 'pick' is an option of the command line only, not a key"},
      {"a flag is yes or no",
       "utf8 = true\n",
       {},
       "C:1: invalid value 'true' for 'utf8': yes or no"},
      {"a value out of range",
       "# a day\ntimeout = 0\n",
       {},
       "C:2: invalid value '0' for 'timeout': whole seconds from 1 to 31622400 (a year)"},
      {"color = yes, as --color alone", "color = yes\n", {}, "color=always"},
      {"color = no, one of its words", "color = no\n", {}, "color=never"},
      {"color = true, no word of --color",
       "color = true\n",
       {},
       "C:1: invalid value 'true' for 'color': always, yes, force, never, no, none, auto, tty or "
       "if-tty"},
      {"telnet = true, no word of --telnet",
       "telnet = true\n",
       {},
       "C:1: invalid value 'true' for 'telnet': serve, proxy, raw, yes or no"},
      {"a colour word",
       "color = sometimes\n",
       {},
       "C:1: invalid value 'sometimes' for 'color': always, yes, force, never, no, none, auto, tty "
       "or if-tty"},
      {"an empty value", "log =\n", {}, "C:1: invalid value '' for 'log': FILE may not be empty"},
      {"percentages over 100, at the line that passes it",
       "file = 60%:a\nfile = b\nfile = 50%:c\n",
       {},
       "C:3: the quote files' percentages add up to 110% (60% + 50%), over 100%"},
      {"a percentage out of range",
       "file = 0%:a\n",
       {},
       "C:1: invalid value '0%:a' for 'file': a percentage from 1 to 100, not 0%"},
      {"a section header",
       "[quote-door]\nhome = /srv\n",
       {},
       "C:1: a section header, but this file has none: every line is key = value"},
      {"--pick with the file's several quote files",
       "file = a\nfile = b\n",
       {"--pick", "1"},
       "--pick numbers the quotes of one file, and 2 quote files are given (see --help)"},
      {"a bad command line is said as such",
       "home = /srv\n",
       {"--bogus"},
       "unknown option '--bogus' (see --help)"},
  };
  for (const Case &c : cases) {
    // A new directory for each case, so that none reads a file left by the one before.
    TempDir dir;
    std::string path = dir.write("q.conf", c.file);
    // The case's own arguments come after --config, and the default passed below is empty, so the
    // file just written is the only one that can be read.
    std::vector<std::string> args = {"--config", path};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Options options;
    std::string error;
    bool loaded = door::load_settings(args, "", options, error);
    std::string expected = c.expected;
    // Only the one letter is replaced, which keeps the line number after it: C:2: becomes the
    // file's path and :2:. Settings start with a lower-case name and stay as they are.
    if (expected.starts_with("C:")) expected.replace(0, 1, path);
    // One comparison serves both outcomes. A case that should fail but loads shows its settings
    // where the error was expected, and the reverse.
    EXPECT_EQ(loaded ? described(options) : error, expected) << c.what;
    // After a failure the path is compared with itself, so this checks only the cases that load.
    EXPECT_EQ(loaded ? options.configuration : path, path) << c.what;
  }
}

// The default file when it exists, --config over it, --no-config for none.
TEST(Configuration, WhichFileIsRead) {
  TempDir dir;
  std::string system = dir.write("quote-door.conf", "home = /system\n");
  std::string own = dir.write("own.conf", "home = /own\n");
  // Never written. The rows use it both as the default, where its absence is accepted, and with
  // --config, where it is an error.
  std::string absent = (dir.path() / "absent.conf").string();
  // The last row shows that --version reads the configuration file, unlike --help.
  struct Row {
    std::string default_config;
    std::vector<std::string> args;
    std::string home;  // or the error
    std::string configuration;
  } rows[] = {
      {system, {}, "/system", system},
      {system, {"--config", own}, "/own", own},
      {system, {"--no-config"}, "", "none (--no-config)"},
      {absent, {}, "", "none (no " + absent + ")"},
      {"", {}, "", "none (a build tree reads none by default; --config FILE names one)"},
      {absent, {"--config", absent}, absent + ": not found", ""},
      {system,
       {"--config", own, "--no-config"},
       "--config and --no-config do not go together (see --help)",
       ""},
      {system, {"--version"}, "/system", system},
  };
  for (const Row &row : rows) {
    Options options;
    std::string error;
    bool loaded = door::load_settings(row.args, row.default_config, options, error);
    EXPECT_EQ(loaded ? options.home : error, row.home) << testing::PrintToString(row.args);
    // Rows that fail expect an empty configuration, because load_settings assigns to options only
    // when it succeeds.
    EXPECT_EQ(options.configuration, row.configuration) << testing::PrintToString(row.args);
  }
  // --help needs no configuration, and reads none: a broken one cannot hide it.
  std::string broken = dir.write("broken.conf", "[section]\n");
  Options options;
  std::string error;
  // The broken file is passed as the default, which would be read and refused for its section
  // header if --help did not return first.
  EXPECT_TRUE(door::load_settings({"--help"}, broken, options, error)) << error;
  EXPECT_EQ(options.action, door::Action::Help);
}

// A new option marked as a key needs nothing more: every key of the table
// is taken from the file as its option, with a value of one of these kinds.
TEST(Configuration, EveryKeyOfTheTableIsTaken) {
  for (const door::OptionRow &row : door::option_rows()) {
    if (!row.config_key) continue;
    bool taken = false;
    // The values are tried in turn until one is accepted: utf8 takes yes, while timeout refuses it
    // and takes 5. A key of a kind that accepts none of them needs a value of its own in this
    // list.
    for (const char *value : {"yes", "5", "never", "/x", "cp437"}) {
      // Fresh for each value, so that a refused one cannot leave anything behind for the
      // comparison below.
      Options options;
      std::string error;
      // A refusal here is no failure of the test; it only moves on to the next value.
      if (!door::apply_config({{row.name, value, 1}}, "q.conf", options, error)) continue;
      // Being accepted is not enough: the value must also make the options differ from the
      // defaults, or the key is taken and lost.
      EXPECT_FALSE(options == Options{}) << row.name << " = " << value << " set nothing";
      taken = true;
      break;
    }
    EXPECT_TRUE(taken) << row.name << " takes no value";
  }
}

// A file that cannot be opened is reported as a failure and gives an empty string. The check is
// not an ASSERT, which can stand only in a function that returns void.
std::string whole_file(const char *path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every key is shown, commented, in the configuration file that the package
// installs, which itself sets nothing, and has its entry in the manual.
TEST(Configuration, EveryKeyIsInThePackagedFileAndTheManual) {
  std::string packaged = whole_file(QUOTE_DOOR_CONF);
  std::vector<door::ConfigEntry> entries;
  std::string error;
  EXPECT_TRUE(door::parse_config(packaged, QUOTE_DOOR_CONF, entries, error)) << error;
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(entries.empty()) << "the packaged file sets " << entries.front().key;
  std::string manual = whole_file(QUOTE_DOOR_MANUAL);
  size_t section = manual.find("\n.SH CONFIGURATION\n");
  ASSERT_NE(section, std::string::npos);
  // The search for the next section starts one past this one's newline, or it would find the same
  // heading again. For the last section it finds nothing, and the oversized count is cut to the
  // end of the text.
  std::string configuration = manual.substr(section, manual.find("\n.SH ", section + 1) - section);
  for (const door::OptionRow &row : door::option_rows()) {
    if (!row.config_key) continue;
    std::string key = row.name;
    // The newline before and the equals sign after make the match a whole key at the start of a
    // line, not part of a longer name or of a sentence.
    EXPECT_NE(packaged.find("\n# " + key + " = "), std::string::npos) << key;
    // An entry is a .TP paragraph whose tag line starts with the key, in either of two font
    // macros. The space after the key keeps a longer key with the same beginning from counting.
    bool entry = configuration.find("\n.TP\n.BI " + key + " ") != std::string::npos ||
                 configuration.find("\n.TP\n.BR " + key + " ") != std::string::npos;
    EXPECT_TRUE(entry) << key << " has no entry in the manual's CONFIGURATION";
  }
}

// The packaged file's comments and the package's Description name every
// drop file a door run reads, and the comment on log every field of its line.
TEST(Configuration, ThePackageNamesEveryDropFileAndLogField) {
  std::string packaged = whole_file(QUOTE_DOOR_CONF);
  // Two levels up from the configuration file, then down into packaging, so the two directories
  // must stay side by side in the source tree.
  std::string debian = (std::filesystem::path(QUOTE_DOOR_CONF).parent_path().parent_path() /
                        "packaging" / "debian.cmake")
                           .string();
  std::string description = whole_file(debian.c_str());
  // The text kept runs to the end of the file, not to the end of the variable's value. Without the
  // variable, substr throws and the test fails.
  description = description.substr(description.find("CPACK_DEBIAN_PACKAGE_DESCRIPTION"));
  for (const char *format : {"DOOR32.SYS", "DOOR.SYS", "DORINFOn.DEF", "CHAIN.TXT"}) {
    EXPECT_NE(packaged.find(format), std::string::npos) << format << " in " << QUOTE_DOOR_CONF;
    EXPECT_NE(description.find(format), std::string::npos) << format << " in the Description";
  }
  size_t log = packaged.find("\n# log = ");
  ASSERT_NE(log, std::string::npos);
  std::string comment = packaged.substr(0, log);
  // Keeps the paragraph directly above the log line, from the last blank line on. A blank line put
  // inside that comment would leave the fields above it out of the search.
  comment = comment.substr(comment.rfind("\n\n"));
  for (const char *field :
       {"local time", "node", "user", "label", "number of the quote", "quote file"})
    EXPECT_NE(comment.find(field), std::string::npos) << field << " in: " << comment;
}

}  // namespace
