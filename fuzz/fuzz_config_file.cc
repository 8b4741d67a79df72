// SPDX-License-Identifier: MIT
// Fuzzes the configuration file's reader on any bytes, cut into reads
// anywhere: a text read whole and the same text read in pieces give the same
// entries or the same error, and every entry is one that a line could hold.
//
// The input is a cut byte (the length of each read but the last, 0 for 1),
// then the file's text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "door/config_file.h"

namespace {

[[noreturn]] void fault(const char *what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

bool same(const std::vector<door::ConfigEntry> &a, const std::vector<door::ConfigEntry> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].key != b[i].key || a[i].value != b[i].value || a[i].line != b[i].line) return false;
  return true;
}

// Line number of the text, counted from 1 as the reader counts them: by LF.
std::string_view line_of(std::string_view text, size_t number) {
  for (size_t at = 0, line = 1; at <= text.size(); ++line) {
    size_t end = std::min(text.find('\n', at), text.size());
    if (line == number) return text.substr(at, end - at);
    at = end + 1;
  }
  return {};
}

// A key may start with "#" only where the line wrote it "\#".
bool escaped_hash(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line.substr(first).starts_with("\\#");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  size_t cut = data[0] == 0 ? 1 : data[0];
  std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);

  std::vector<door::ConfigEntry> whole;
  std::string error;
  bool read = door::parse_config(text, "q.conf", whole, error);

  door::ConfigReader reader("q.conf");
  bool in_pieces = true;
  for (size_t at = 0; at < text.size(); at += cut)
    in_pieces = reader.take(text.substr(at, cut)) && in_pieces;
  in_pieces = reader.finish() && in_pieces;
  if (in_pieces != read || reader.error() != error) fault("read in pieces, another outcome");
  if (read && !same(reader.entries(), whole)) fault("read in pieces, other entries");
  if (read != error.empty()) fault("an error without a message, or a message without an error");
  if (!read && !error.starts_with("q.conf:")) fault("an error that does not name the file");

  size_t last_line = 0;
  for (const door::ConfigEntry &entry : whole) {
    if (entry.key.empty()) fault("an empty key");
    if (entry.line <= last_line) fault("entries out of line order");
    last_line = entry.line;
    for (const std::string &field : {entry.key, entry.value}) {
      if (field.size() > door::ConfigLineLimit) fault("a field longer than a line");
      if (field.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos)
        fault("a line end or NUL in a field");
      if (!field.empty() && (field.front() == ' ' || field.back() == ' ' || field.front() == '\t' ||
                             field.back() == '\t'))
        fault("a field not trimmed");
    }
    if (entry.key.front() == '[' ||
        (entry.key.front() == '#' && !escaped_hash(line_of(text, entry.line))))
      fault("a comment or section taken");
    if (entry.key.find('=') != std::string::npos) fault("an '=' in a key");
  }
  return 0;
}
