// SPDX-License-Identifier: MIT
// The configuration file's reader: its lines, its errors with their lines,
// and files that are not what a configuration file should be.
#include "door/config_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/files_platform.h"
#include "tests/test_platform.h"
#include "tests/test_support.h"

namespace {

using door::ConfigEntry;
using testing_support::TempDir;

// An entry as "key=value@line", so that a row reads at a glance.
std::vector<std::string> written(const std::vector<ConfigEntry> &entries) {
  // Keeps the entries' order and their duplicates, so comparing the lists checks both, along with
  // the line numbers.
  std::vector<std::string> lines;
  for (const ConfigEntry &entry : entries)
    lines.push_back(entry.key + "=" + entry.value + "@" + std::to_string(entry.line));
  return lines;
}

// A line of exactly the longest length.
const std::string LongestLine = "log = " + std::string(door::ConfigLineLimit - 6, 'v');

// One text and its expected outcome. An empty error means that the text must read; a row with an
// error leaves entries empty, and the tests do not compare them then.
struct Case {
  const char *what;
  std::string text;
  std::vector<std::string> entries;  // when it reads
  std::string error;                 // when it does not
};

// LongestLine is defined above this table because objects of one source file are initialized in
// order, and rows here are built from it. Its "log = " is 6 bytes, so 4090 letters fill the 4096,
// and substr(6) is the value alone. The NUL row gives its length, 10 bytes of text and 2 NULs, as
// a plain literal would end at the first NUL. "\x7F" stands in a literal of its own because the E
// of "ELF" would be read as another hexadecimal digit.
const Case Cases[] = {
    {"an empty file sets nothing", "", {}, ""},
    {"blank lines and comments set nothing", "\n   \n\t\n# home = /x\n   # indented\n", {}, ""},
    {"spaces and tabs around key and value",
     "home=/srv/q\n  log \t=\t /var/log/q.log  \n",
     {"home=/srv/q@1", "log=/var/log/q.log@2"},
     ""},
    {"a '#' after a space or tab starts a comment",
     "home = /srv/bbs/quotes   # my quotes\nlog = /l.log\t# the log\n",
     {"home=/srv/bbs/quotes@1", "log=/l.log@2"},
     ""},
    {"a '#' inside a word is part of the value",
     "file = a#b\nhome = /srv/#1#\n",
     {"file=a#b@1", "home=/srv/#1#@2"},
     ""},
    {"'\\#' is a '#' of the value, even after a space; other backslashes stay",
     "home = /srv/bbs \\#1 \\#\nplugin = C:\\q\\x.dll # on Windows\n",
     {"home=/srv/bbs #1 #@1", "plugin=C:\\q\\x.dll@2"},
     ""},
    {"a comment that leaves no value", "log = # none yet\n", {"log=@1"}, ""},
    {"a comment before the '='",
     "home # = /q\n",
     {},
     "q.conf:1: no '=' in this line: settings are written key = value"},
    {"CR LF line ends, and a last line without one",
     "utf8 = yes\r\ncolor = never",
     {"utf8=yes@1", "color=never@2"},
     ""},
    {"an '=' in the value", "file = a=b\n", {"file=a=b@1"}, ""},
    {"an empty value is kept for its key to judge", "log =\n", {"log=@1"}, ""},
    {"a key twice: both kept, in order",
     "timeout = 60\ntimeout = 90\n",
     {"timeout=60@1", "timeout=90@2"},
     ""},
    {"an indented line is a line of its own, not a continuation",
     "home = /srv\n  log = /l\n",
     {"home=/srv@1", "log=/l@2"},
     ""},
    {"a UTF-8 byte order mark from an editor", "\xEF\xBB\xBFhome = /q\n", {"home=/q@1"}, ""},
    {"bytes past ASCII in a value",
     "home = /srv/\xC3\xA9t\xC3\xA9\n",
     {"home=/srv/\xC3\xA9t\xC3\xA9@1"},
     ""},
    {"the longest line, in CR LF",
     LongestLine + "\r\n",
     {"log=" + LongestLine.substr(6) + "@1"},
     ""},
    {"a line over the limit",
     "\n# ok\n" + LongestLine + "v\n",
     {},
     "q.conf:3: a line over 4096 bytes, longer than any setting"},
    {"a section header",
     "home = /q\n[door]\nlog = /l\n",
     {},
     "q.conf:2: a section header, but this file has none: every line is key = value"},
    {"no '='", "home /q\n", {}, "q.conf:1: no '=' in this line: settings are written key = value"},
    {"no key", "\n = yes\n", {}, "q.conf:2: no key before the '='"},
    {"a NUL byte",
     std::string("home = /q\n\0\0", 12),
     {},
     "q.conf:2: byte 0x00: a configuration file is text"},
    {"an executable's first bytes",
     "\x7F"
     "ELF\x02\x01",
     {},
     "q.conf:1: byte 0x7F: a configuration file is text"},
    {"a control character",
     "home = /q\x1B[2J\n",
     {},
     "q.conf:1: byte 0x1B: a configuration file is text"},
    {"a CR inside a line",
     "home = /q\rlog = /l\n",
     {},
     "q.conf:1: a CR inside the line: a configuration file is text"},
};

TEST(ConfigReader, EachCaseOfTheFormat) {
  for (const Case &c : Cases) {
    std::vector<ConfigEntry> entries;
    std::string error;
    bool read = door::parse_config(c.text, "q.conf", entries, error);
    // Ties the result to the message: a failure without a message, or a message with a success,
    // fails here.
    EXPECT_EQ(read, c.error.empty()) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    // After an error the entries read before it are still there: the section header row has
    // home=/q from its first line, though the table lists none.
    if (read) {
      EXPECT_EQ(written(entries), c.entries) << c.what;
    }
  }
}

// A file comes in chunks that may split a line, or a CR from its LF, anywhere.
TEST(ConfigReader, ChunksSplitAnywhereReadAsTheWhole) {
  for (const Case &c : Cases) {
    // One reader takes the whole text, so a line, a CR or the three bytes of a byte order mark
    // must be carried over from call to call.
    door::ConfigReader reader("q.conf");
    bool read = true;
    // take stands left of the && so that it is called for every byte, also after a failure. The
    // calls after an error must then leave the first message as it was, which the comparison with
    // the whole text's error shows.
    for (char byte : c.text) read = reader.take(std::string_view(&byte, 1)) && read;
    // finish is called after a failure too, and must neither succeed nor replace the message.
    read = reader.finish() && read;
    EXPECT_EQ(reader.error(), c.error) << c.what;
    if (read) {
      EXPECT_EQ(written(reader.entries()), c.entries) << c.what;
    }
  }
}

TEST(ConfigFile, ReadFromItsFileOrRefusedWithItsName) {
  TempDir dir;
  // The setting is on the second line, after a comment, so the expected "@2" shows that comment
  // lines are counted.
  std::string good = dir.write("good.conf", "# the sysop's\nhome = /srv/bbs/quotes\n");
  std::string bad = dir.write("bad.conf", "home = /q\nhome /q\n");
  std::string folder = dir.path().string();
  // Here error holds the full message, path included, since the paths differ from run to run with
  // the temporary folder.
  struct Row {
    std::string path;
    std::vector<std::string> entries;
    std::string error;
  };
  // Only the bad file's message has a line number: the folder and the missing file fail at the
  // opening, before any line is read.
  std::vector<Row> rows = {
      {good, {"home=/srv/bbs/quotes@2"}, ""},
      {bad, {}, bad + ":2: no '=' in this line: settings are written key = value"},
      {folder, {}, folder + ": a folder"},
      {folder + "/none.conf", {}, folder + "/none.conf: not found"},
  };
  if (testing_support::HasFifos) {
    // Opened without waiting for a writer, then refused.
    std::string fifo = (dir.path() / "fifo.conf").string();
    // An ASSERT, because without the FIFO the row below would meet a missing file and fail for the
    // wrong reason.
    ASSERT_TRUE(testing_support::make_fifo(fifo));
    rows.push_back({fifo, {}, fifo + ": refused as not a regular file"});
  }
  for (const testing_support::OddFile &odd : testing_support::odd_files())
    rows.push_back({odd.path, {}, odd.path + ": " + odd.reason});
  // All rows go through the same checks, so a platform's odd files need only a path and a reason.
  for (const Row &row : rows) {
    std::vector<ConfigEntry> entries;
    std::string error;
    EXPECT_EQ(door::read_config_file(row.path, entries, error), row.error.empty()) << row.path;
    EXPECT_EQ(error, row.error);
    if (row.error.empty()) {
      EXPECT_EQ(written(entries), row.entries);
    }
  }
  // Kept out of the rows because the check holds only where make_unreadable reports that it
  // worked; elsewhere it is passed over.
  std::string locked = dir.write("locked.conf", "home = /q\n");
  if (testing_support::make_unreadable(locked)) {
    std::vector<ConfigEntry> entries;
    std::string error;
    EXPECT_FALSE(door::read_config_file(locked, entries, error));
    EXPECT_EQ(error, locked + ": permission denied");
  }
}

// Each word is one letter away from its key, by a letter missing ("hom", "lg") or one too many
// ("colour", "utf-8"). No row needs a letter replaced, and none has two keys equally near, so the
// order of keys does not matter here.
TEST(ClosestWord, FewestEditsAway) {
  const std::vector<std::string_view> keys = {"home", "file", "log", "timeout", "color", "utf8"};
  struct Row {
    const char *word;
    const char *closest;
  } rows[] = {{"hom", "home"},   {"homes", "home"},       {"colour", "color"}, {"utf-8", "utf8"},
              {"files", "file"}, {"time-out", "timeout"}, {"lg", "log"}};
  for (const Row &row : rows)
    EXPECT_EQ(door::closest_word(row.word, keys), row.closest) << row.word;
}

}  // namespace
