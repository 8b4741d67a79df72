// SPDX-License-Identifier: MIT
// quote-door driven as a program: its exact output on a pipe, its options,
// its homes and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "common/ansi.h"
#include "tests/program.h"
#include "tests/test_platform.h"
#include "tests/test_support.h"

namespace {

using testing_support::Finished;
using testing_support::Launch;
using testing_support::plugin_path;
using testing_support::TempDir;

// Runs the built quote-door as a child process, with no terminal on its output, and checks exit
// status, standard output and standard error. The quote tests write a file into a TempDir and pass
// its path after the label L, mostly through door(), whose empty standard input ends the wait for
// a key at once. Tests that need input bytes or a working directory call run_program themselves.
// The later groups cover the home folder, the command line and what happens when another plug-in
// module is loaded; one test calls ansi_color directly.
const std::string Door = QUOTE_DOOR_PATH;
// Puts the 17 columns of "[ PRESS ANY KEY ]" in the middle of an 80-column line: (80 - 17) / 2 is
// 31 in whole numbers.
const std::string Spaces31(31, ' ');
using recording::Prompt;

// Runs quote-door with these arguments, standard input from /dev/null.
Finished door(std::vector<std::string> args, std::vector<std::string> env = {}) {
  args.insert(args.begin(), Door);
  return testing_support::run_program({.args = args, .input_from_dev_null = true, .env = env});
}

TEST(DoorOutput, ExactBytes) {
  TempDir dir;
  std::string one = plugin_path(dir.write("one.txt", "Be brief. -- Anon\n"));
  // The CR LF line ends of this file must not reach the output: the expected text has a bare LF,
  // since --crlf decides the line ends and not the quote file.
  std::string two = plugin_path(dir.write("two.txt", "Be brief. -- Anon\r\n*\r\nSecond\r\n"));
  // The cases on the file with two quotes need --pick 0 to give the same output each run; the
  // other file has a single quote, so no choice is open.
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--color=always", "L", one},
       "\x1b[1;37m  Be brief.\x1b[1;30m -- Anon\n\n" + Spaces31 +
           "\x1b[0;37m[ \x1b[0;31mPRESS ANY KEY\x1b[0;37m ]\n\x1b[0m"},
      {{"--color=never", "--pick", "0", "L", two}, "  Be brief. -- Anon\n" + Prompt},
      // auto: a pipe is no terminal
      {{"--color=auto", "--pick", "0", "L", two}, "  Be brief. -- Anon\n" + Prompt},
      {{"--crlf", "--color=never", "L", one},
       "  Be brief. -- Anon\r\n\r\n" + Spaces31 + "[ PRESS ANY KEY ]\r\n"},
  };
  for (const auto &c : cases) {
    Finished run = door(c.args);
    EXPECT_EQ(run.exit_code, 0) << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.err, "") << c.args[0];
  }
}

TEST(DoorOutput, AnsiColoursOfThePcPalette) {
  // The PC palette has blue in bit 0 and red in bit 2, ANSI the reverse, so the two bits change
  // places. Colour 3 is binary 011, which becomes 110, or 6, hence "0;36"; colour 11 adds the
  // bright bit, hence "1;36". The leading 0 also clears the bold that an earlier bright colour
  // left on.
  const char *expected[16] = {"0;30", "0;34", "0;32", "0;36", "0;31", "0;35", "0;33", "0;37",
                              "1;30", "1;34", "1;32", "1;36", "1;31", "1;35", "1;33", "1;37"};
  for (int color = 0; color < 16; ++color) {
    EXPECT_EQ(door::ansi_color(static_cast<uint8_t>(color)),
              std::string("\x1b[") + expected[color] + "m")
        << color;
  }
}

TEST(DoorOutput, PickChoosesTheQuoteModuloTheCount) {
  TempDir dir;
  std::string path = plugin_path(dir.write("q.txt", "zero\n*\none\n*\ntwo\n"));
  // With three quotes, 4 modulo 3 is 1, and 2147483647 modulo 3 is 1 as well, so both show "one".
  // The latter is the largest number --pick takes.
  struct Case {
    const char *pick;
    const char *shown;
  } cases[] = {{"0", "zero"}, {"2", "two"}, {"4", "one"}, {"2147483647", "one"}};
  for (const auto &c : cases) {
    Finished run = door({"--color=never", "--pick", c.pick, "L", path});
    // Cutting at the first line end leaves out the prompt; the two spaces are the indent the
    // program puts before a quote.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), std::string("  ") + c.shown) << c.pick;
  }
}

TEST(DoorOutput, Utf8ShowsCodePage437) {
  TempDir dir;
  std::string path = plugin_path(dir.write("q.txt", "caf\x82 \xb0\xdb \xe1\n"));
  Finished plain = door({"--color=never", "L", path});
  EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')), "  caf\x82 \xb0\xdb \xe1");
  Finished utf8 = door({"--color=never", "--utf8", "L", path});
  // The code page 437 bytes map one by one: 0x82 to U+00E9, 0xB0 to U+2591, 0xDB to U+2588 and
  // 0xE1 to U+00DF.
  EXPECT_EQ(utf8.out.substr(0, utf8.out.find('\n')), "  caf\u00e9 \u2591\u2588 \u00df");
}

// A UTF-8 quote file reaches the plug-in as code page 437, and the caller as
// code page 437 or, with --utf8, as UTF-8 once; any other file byte for byte.
TEST(DoorOutput, QuoteFilesInEitherCharacterSet) {
  TempDir dir;
  // Curly quotation marks, which code page 437 lacks, become straight ones, and each Cyrillic
  // letter becomes one question mark. The byte order mark itself is not shown.
  struct Case {
    const char *name;
    // The box corners 0xDA 0xBF are also a well-formed UTF-8 sequence, for U+06BF, yet must pass
    // unchanged: being valid UTF-8 is not enough for a file to be converted. When UTF-8 is forced,
    // the stray 0x82 stays as it is while 0xC3 0xA9 turns into 0x82.
    std::string file;
    std::vector<std::string> options;
    std::string line;  // the quote's first line, as sent
  } cases[] = {
      {"UTF-8", "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D\n", {}, "  caf\x82 \"q\""},
      {"UTF-8, shown as UTF-8", "caf\xC3\xA9 \xE2\x94\x80\n", {"--utf8"}, "  caf\u00e9 \u2500"},
      {"UTF-8 after a mark", "\xEF\xBB\xBF\xD0\xBC\xD0\xB8\xD1\x80\n", {}, "  ???"},
      {"UTF-8 read as code page 437", "caf\xC3\xA9\n", {"--file-charset=cp437"}, "  caf\xC3\xA9"},
      {"code page 437", "caf\x82 \xB0\xDB \xE1\n", {}, "  caf\x82 \xB0\xDB \xE1"},
      {"code page 437 box corners", "\xDA\xBF box\n", {}, "  \xDA\xBF box"},
      {"code page 437 read as UTF-8",
       "caf\x82 \xC3\xA9\n",
       {"--file-charset=utf8"},
       "  caf\x82 \x82"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = {"--color=never"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"L", plugin_path(dir.write("q.txt", c.file))});
    Finished run = door(args);
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.line) << c.name;
    EXPECT_EQ(run.err, "") << c.name;
  }
}

// The wrap counts columns: a UTF-8 quote shows exactly as its code page 437 form.
TEST(DoorOutput, AUtf8QuoteWrapsAsItsCodePage437Form) {
  TempDir dir;
  std::string utf8, cp437;
  // Each round adds 10 bytes of UTF-8 but 6 columns, the dash becoming a hyphen. After 30 rounds
  // that is 300 bytes against 180 columns, so a wrap that counted bytes would break the lines in
  // other places.
  for (int word = 0; word < 30; ++word) {
    utf8 += "\xC3\xA9t\xC3\xA9 \xE2\x80\x94 ";
    cp437 += "\x82t\x82 - ";
  }
  utf8 += "-- \xC3\x89mile\n";
  cp437 += "-- \x90mile\n";
  Finished from_utf8 = door({"--color=always", "L", plugin_path(dir.write("u.txt", utf8))});
  Finished from_cp437 = door({"--color=always", "L", plugin_path(dir.write("c.txt", cp437))});
  EXPECT_EQ(from_utf8.out, from_cp437.out);
  // A quote on one line gives three line ends, prompt included. More than four proves that the
  // text did wrap, without which the comparison above would say little.
  EXPECT_GT(std::count(from_cp437.out.begin(), from_cp437.out.end(), '\n'), 4);
}

TEST(DoorKeys, OneByteOrTheEndOfInputEndsTheWait) {
  TempDir dir;
  std::string path = plugin_path(dir.write("q.txt", "A quote\n"));
  // The empty string tests the end of input, "x" a single key, and the last one a key with more
  // bytes behind it.
  for (std::string input : {std::string(""), std::string("x"), std::string("xyz\n")}) {
    // The limit turns a wait that does not end into a failed check instead of a hanging test.
    Finished run = testing_support::run_program({.args = {Door, "--color=never", "L", path},
                                                 .input = input,
                                                 .limit = std::chrono::seconds(5)});
    EXPECT_FALSE(run.timed_out) << "input \"" << input << "\"";
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.out.ends_with(Prompt));
  }
}

TEST(DoorHome, TheBundledQuotesByDefault) {
  Finished run = door({"--color=never"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.out.starts_with("  ")) << run.out;
  // The right side is the size of an output with only the indent, a line end and the prompt, so
  // anything larger contains quote text.
  EXPECT_GT(run.out.size(), ("\n" + Prompt).size() + 2);
  EXPECT_EQ(run.err, "");
}

TEST(DoorHome, FindsQuotesDatWithoutRegardToCase) {
  for (const char *name : {"QUOTES.DAT", "quotes.dat", "Quotes.Dat"}) {
    // A new folder for each name leaves exactly one file to find; in a shared one, an earlier
    // spelling could satisfy a later round.
    TempDir dir;
    dir.write(name, "Case does not matter\n");
    Finished run = door({"--color=never", "--home", dir.path().string()});
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "  Case does not matter") << name;
  }
}

TEST(DoorHome, WorksUnderADeepFolder) {
  TempDir dir;
  // The length comes from many 40-character names, because common file systems limit a single name
  // to 255 bytes. The loop stops once the whole path has 320 characters or more.
  std::filesystem::path deep = dir.path();
  while (deep.string().size() < 320) deep /= std::string(40, 'd');
  std::filesystem::create_directories(deep);
  std::filesystem::copy_file(dir.write("source", "From deep down\n"), deep / "quotes.dat");
  Finished run = door({"--color=never", "--home", deep.string()});
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "  From deep down");
}

TEST(DoorHome, RelativePathArgumentWorksAsGiven) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "sub");
  dir.write("sub/mine.txt", "Relative to here\n");
  // The path is relative to the child's working directory, which door() cannot set, so the program
  // is started directly.
  Finished run = testing_support::run_program({.args = {Door, "--color=never", "L", "sub/mine.txt"},
                                               .input_from_dev_null = true,
                                               .cwd = dir.path().string()});
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "  Relative to here");
}

TEST(DoorHome, MissingQuoteFileShowsThePromptAlone) {
  Finished run = door({"--color=never", "L", "/nonexistent/quotes.txt"});
  // A missing quote file is no failure of the run: the caller still gets the prompt, and the
  // reason goes to standard error only.
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, Prompt);
  EXPECT_EQ(run.err, "quote-door: no quote shown: /nonexistent/quotes.txt: not found\n");
}

TEST(DoorCommandLine, HelpAndVersion) {
  Finished help = door({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: quote-door [OPTION]... [LABEL [PATH]]"), std::string::npos);
  EXPECT_EQ(help.err, "");
  Finished version = door({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.out.starts_with("quote-door ")) << version.out;
}

TEST(DoorCommandLine, BadOptionsNameThemselvesAndExitTwo) {
  // An empty value differs from none: "--color=" is refused, though a plain "--color" is accepted.
  // 2147483648 is one more than the largest --pick.
  struct Case {
    std::vector<std::string> args;
    const char *named;
  } cases[] = {
      {{"--bogus"}, "'--bogus'"},
      {{"-x"}, "'-x'"},
      {{"--color=sometimes"}, "'sometimes'"},
      {{"--color="}, "''"},
      {{"--pick", "-1"}, "'-1'"},
      {{"--pick", "2147483648"}, "'2147483648'"},
      {{"--pick=12abc"}, "'12abc'"},
      {{"--pick"}, "'--pick' needs a value"},
      {{"--help=yes"}, "'--help' takes no value"},
      {{"--home", "/nonexistent/folder"}, "/nonexistent/folder"},
      {{"--home="}, "'--home'"},
      {{"one", "two", "three"}, "too many arguments"},
  };
  for (const auto &c : cases) {
    Finished run = door(c.args);
    std::string shown = c.args.empty() ? "" : c.args[0];
    EXPECT_EQ(run.exit_code, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    // One line end means one line of error, which must both name the culprit and point to --help.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

TEST(DoorCommandLine, ColorTakesTheWordsOfGnuLs) {
  TempDir dir;
  std::string path = plugin_path(dir.write("q.txt", "zero\n*\none\n"));
  // Without a value --color means always. The next argument counts as its value when it is one of
  // the colour words, so "--color never" turns colours off.
  struct Case {
    std::vector<std::string> args;
    bool colored;
    const char *shown;  // --pick 1 must not be taken as the colour's value
  } cases[] = {
      {{"--color"}, true, "zero"},          {{"--color", "--pick", "1"}, true, "one"},
      {{"--color=always"}, true, "zero"},   {{"--color=yes"}, true, "zero"},
      {{"--color=force"}, true, "zero"},    {{"--color", "never"}, false, "zero"},
      {{"--color=no"}, false, "zero"},      {{"--color=none"}, false, "zero"},
      {{"--color", "auto"}, false, "zero"},  // a pipe is no terminal
      {{"--color=tty"}, false, "zero"},     {{"--color=if-tty"}, false, "zero"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = c.args;
    // Fixes the choice between the two quotes unless the case brings its own --pick. The size is
    // tested first, since args[1] does not exist for a case of one argument.
    if (args.size() == 1 || args[1] != "--pick") args.insert(args.end(), {"--pick", "0"});
    args.insert(args.end(), {"L", path});
    Finished run = door(args);
    std::string shown = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(run.exit_code, 0) << shown;
    EXPECT_EQ(run.out.find("\x1b[") != std::string::npos, c.colored) << shown;
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << shown << ": " << run.out;
  }
}

TEST(DoorCommandLine, OptionsAfterDoubleDashAreOperands) {
  TempDir dir;
  std::string path = plugin_path(dir.write("q.txt", "Dashes\n"));
  // Without the double dash, "--label" would be read as an option; after it, it is the label, and
  // the path follows as the second operand.
  Finished run = door({"--color=never", "--", "--label", path});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "  Dashes");
}

TEST(DoorCommandLine, ModulesThatCannotServeExitOneWithOneLine) {
  struct Case {
    std::string module;
    std::string label;  // what the label-returning module's entry returns
    const char *reason;
  } cases[] = {
      {WRONG_CONTRACT_PLUGIN_PATH, "L", "built for host contract 2.0, but this host speaks 1.0"},
      {NOT_A_PLUGIN_PATH, "L", "exports no bbs_plugin_header"},
      {"/nonexistent/module.so", "L", "cannot load plug-in module /nonexistent/module.so"},
      {CONST_HEADER_PLUGIN_PATH, "L", "is read-only, but the host must write into it"},
      {SHORT_HEADER_PLUGIN_PATH, "L", testing_support::ShortHeaderRefusal},
      {CALLS_EMPTY_SLOT_PLUGIN_PATH, "L",
       "the module called service 200, which this host does not offer"},
      {RETURNS_LABEL_PLUGIN_PATH, "256", "the module's entry returned 256, not 0 to 255"},
      {RETURNS_LABEL_PLUGIN_PATH, "-1", "the module's entry returned -1, not 0 to 255"},
  };
  for (const auto &c : cases) {
    // The double dash keeps the label "-1" from being taken for an option.
    Finished run = door({"--plugin", c.module, "--", c.label});
    EXPECT_EQ(run.exit_code, 1) << c.module;
    // Signal 0 means that the program ended by itself: even a module that calls a service the host
    // lacks must lead to an error line and status 1, not to a crash.
    EXPECT_EQ(run.signal, 0) << c.module;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

TEST(DoorCommandLine, TheEntrysResultIsTheExitStatus) {
  // 0 and 255 are the ends of the allowed range. An exit status keeps only eight bits, so 256
  // would look like 0 and -1 like 255, which is why the test above expects both to be refused.
  for (int status : {0, 7, 255}) {
    Finished run = door({"--plugin", RETURNS_LABEL_PLUGIN_PATH, std::to_string(status)});
    EXPECT_EQ(run.exit_code, status);
    EXPECT_EQ(run.err, "");
  }
}

TEST(DoorCommandLine, TheTerminateHookStillReachesTheScreen) {
  Finished run = door({"--plugin", RETURNS_LABEL_PLUGIN_PATH, "0"});
  // The whole output is compared, so the text must arrive once and with nothing around it.
  EXPECT_EQ(run.out, "goodbye\n");
}

// The benchmark's floor module reads the file it is given, to the end and to
// the picked line, and shows nothing: a missing file is its only failure.
TEST(DoorCommandLine, TheBenchmarksFloorModuleReadsAndShowsNothing) {
  TempDir dir;
  std::string path = plugin_path(dir.write("q.txt", "one\n*\ntwo\n*\nthree\n"));
  // The file has three quotes, so 4 and 99 lie beyond its end and must still succeed.
  for (const char *pick : {"0", "4", "99"}) {
    Finished run = door({"--plugin", FLOOR_MODULE_PATH, "--pick", pick, "Q", path});
    EXPECT_EQ(run.exit_code, 0) << pick << ": " << run.err;
    EXPECT_EQ(run.out, "") << pick;
  }
  // The added suffix names a file that does not exist in the test's own folder.
  Finished missing = door({"--plugin", FLOOR_MODULE_PATH, "Q", path + ".gone"});
  EXPECT_EQ(missing.exit_code, 1) << missing.err;
  EXPECT_EQ(missing.out, "");
}

}  // namespace
