// SPDX-License-Identifier: MIT
// quote-door's configuration file: lines of "key = value" and "#" comments,
// read with the file and line of every error.
#ifndef DOOR_CONFIG_FILE_H
#define DOOR_CONFIG_FILE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace door {

// The longest line taken, its line end not counted.
inline constexpr size_t ConfigLineLimit = 4096;

struct ConfigEntry {
  std::string key;
  std::string value;
  size_t line = 0;  // from 1
};

// Reads a configuration file's text as it comes, in chunks of any size.
// A line is "key = value" with spaces or tabs around either, or blank; a "#"
// at its start or after a space or tab starts a comment, to the line's end,
// and "\#" stands for a "#" of the value. Any other "#" is part of the
// value, which may be a path. Lines end in LF or CR LF, the last one perhaps
// in neither. There are no sections, no quoting and no continued lines. The
// first error ends the reading.
class ConfigReader {
 public:
  // Name is the file as messages name it.
  explicit ConfigReader(std::string name) : name_(std::move(name)) {}

  // False once an error was found, with it in error().
  bool take(std::string_view chunk);
  // At the end of the text: the last line, if it has no line end.
  bool finish();

  const std::vector<ConfigEntry> &entries() const { return entries_; }
  // "NAME:LINE: message".
  const std::string &error() const { return error_; }

 private:
  bool end_line();
  bool fail(const std::string &message);

  std::string name_;
  std::vector<ConfigEntry> entries_;
  std::string error_;
  std::string line_;  // the line read so far, at most ConfigLineLimit bytes
  size_t number_ = 1;
};

// The entries of a configuration file's whole text.
bool parse_config(std::string_view text, const std::string &name, std::vector<ConfigEntry> &entries,
                  std::string &error);

// Reads the configuration file at path: a regular file only (a FIFO or a
// device is refused without waiting on it). Errors are "PATH:LINE: message",
// or "PATH: message" when the file cannot be read at all.
bool read_config_file(const std::string &path, std::vector<ConfigEntry> &entries,
                      std::string &error);

// The word of known closest to word, fewest single-letter edits first; for
// an error that names an unknown key.
std::string_view closest_word(std::string_view word, const std::vector<std::string_view> &known);

}  // namespace door

#endif
