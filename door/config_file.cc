// SPDX-License-Identifier: MIT
// Reading the configuration file: its lines, its errors, and the file itself.
#include "door/config_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "common/file_access.h"
#include "runtime/system.h"

namespace door {

namespace {

// Turns text that arrives in chunks into numbered key and value entries. take gathers bytes in
// line_, and each LF sends the line to end_line, which cuts the comment, splits the rest at the
// first '=' and appends to entries_; finish does so for a last line without an LF. error_ doubles
// as the stop flag: once it is set, take and finish refuse. closest_word stands apart from the
// reader and ranks words by edit distance.
constexpr std::string_view Blanks = " \t";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The result is a view into text, so text must outlive it. All blanks give an empty view.
std::string_view trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// The line up to its comment: a "#" first or after a space or tab starts
// one, so that "file = a#b" keeps its "#"; "\#" is a "#" of the text.
std::string without_comment(std::string_view line) {
  std::string kept;
  for (size_t i = 0; i < line.size(); ++i) {
    // Tested before the comment rule, so "a \#1" gives "a #1" although a space stands before the
    // backslash.
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '#') {
      kept += line[++i];
      continue;
    }
    if (line[i] == '#' && (i == 0 || Blanks.find(line[i - 1]) != std::string_view::npos)) break;
    kept += line[i];
  }
  return kept;
}

std::string byte_name(unsigned char byte) {
  char name[8];
  std::snprintf(name, sizeof name, "0x%02X", byte);
  return name;
}

}  // namespace

// Always false, so a caller can return it directly. number_ is still the failing line's, as
// end_line counts on only after a good line.
bool ConfigReader::fail(const std::string &message) {
  error_ = name_ + ":" + std::to_string(number_) + ": " + message;
  return false;
}

bool ConfigReader::take(std::string_view chunk) {
  if (!error_.empty()) return false;
  for (char c : chunk) {
    if (c == '\n') {
      if (!end_line()) return false;
      continue;
    }
    auto byte = static_cast<unsigned char>(c);
    // A CR is taken only before the LF, where end_line drops it.
    bool control = (byte < 32 && byte != '\t' && byte != '\r') || byte == 127;
    // An LF never gets here, so any byte after a CR is an error: "a\rb" fails at the b. The CR
    // waits in line_, so this holds across chunks too.
    if (control || (!line_.empty() && line_.back() == '\r'))
      return fail((control ? "byte " + byte_name(byte) : std::string("a CR inside the line")) +
                  ": a configuration file is text");
    line_ += c;
    // A CR after the longest line may still be its line end.
    if (line_.size() > ConfigLineLimit + (c == '\r'))
      return fail("a line over " + std::to_string(ConfigLineLimit) +
                  " bytes, longer than any setting");
  }
  return true;
}

bool ConfigReader::finish() {
  if (!error_.empty()) return false;
  return line_.empty() || end_line();
}

bool ConfigReader::end_line() {
  if (line_.ends_with('\r')) line_.pop_back();
  std::string_view line = line_;
  // Removed before trimming, as the mark is no blank and would otherwise become part of the first
  // key.
  if (number_ == 1 && line.starts_with(ByteOrderMark)) line.remove_prefix(ByteOrderMark.size());
  // text owns the bytes that line and key view from here on; the second trim drops the blanks left
  // before a comment.
  std::string text = without_comment(trimmed(line));
  line = trimmed(text);
  if (!line.empty()) {
    size_t equals = line.find('=');
    if (line[0] == '[')
      return fail("a section header, but this file has none: every line is key = value");
    if (equals == std::string_view::npos)
      return fail("no '=' in this line: settings are written key = value");
    std::string_view key = trimmed(line.substr(0, equals));
    if (key.empty()) return fail("no key before the '='");
    // With "log =" the substr starts at the text's end and gives an empty value, which is kept.
    entries_.push_back({std::string(key), std::string(trimmed(line.substr(equals + 1))), number_});
  }
  line_.clear();
  ++number_;
  return true;
}

bool parse_config(std::string_view text, const std::string &name, std::vector<ConfigEntry> &entries,
                  std::string &error) {
  ConfigReader reader(name);
  bool read = reader.take(text) && reader.finish();
  entries = reader.entries();
  error = reader.error();
  return read;
}

bool read_config_file(const std::string &path, std::vector<ConfigEntry> &entries,
                      std::string &error) {
  std::string reason;
  int fd = open_regular_file(path, reason);
  if (fd < 0) {
    error = path + ": " + reason;
    return false;
  }
  ConfigReader reader(path);
  char buffer[16 * 1024];
  ptrdiff_t got = 0;
  while ((got = runtime::system::read_file(fd, buffer, sizeof buffer)) > 0)
    if (!reader.take(std::string_view(buffer, static_cast<size_t>(got)))) break;
  // Saved before close_file, which may change errno. A loop left by a reader's error has got above
  // 0 and counts as no read error.
  int read_error = got < 0 ? errno : 0;
  runtime::system::close_file(fd);
  if (read_error != 0) {
    error = path + ": " + reason_of(read_error);
    return false;
  }
  bool read = reader.finish();
  entries = reader.entries();
  error = reader.error();
  return read;
}

// The result views one of known's words, or is empty when known is. On a tie the earlier word
// stays.
std::string_view closest_word(std::string_view word, const std::vector<std::string_view> &known) {
  std::string_view closest;
  size_t fewest = SIZE_MAX;
  std::vector<size_t> previous, current;
  for (std::string_view candidate : known) {
    // Levenshtein's distance, one row at a time.
    previous.resize(candidate.size() + 1);
    current.resize(candidate.size() + 1);
    for (size_t j = 0; j <= candidate.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= word.size(); ++i) {
      current[0] = i;
      for (size_t j = 1; j <= candidate.size(); ++j)
        current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                               previous[j - 1] + (word[i - 1] != candidate[j - 1])});
      // previous now holds the row just filled. For an empty word it is still the first row, whose
      // last number is the candidate's length.
      std::swap(previous, current);
    }
    if (previous[candidate.size()] < fewest) {
      fewest = previous[candidate.size()];
      closest = candidate;
    }
  }
  return closest;
}

}  // namespace door
