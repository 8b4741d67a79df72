// SPDX-License-Identifier: MIT
// Drop files are read liberally: spaces and CRs trimmed, LF, CR LF or CR line
// ends, extra lines ignored. Only what says which format a file is, and
// DOOR32.SYS's line, must be right: a guess there serves the wrong caller.
#include "bbs_files/drop_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

#include "common/platform.h"
#include "runtime/system.h"

namespace door {

namespace {

// A drop file is a few hundred bytes; more than this is no drop file.
constexpr size_t MostBytes = 64 * 1024;

using Lines = std::vector<std::string>;

// Only ASCII letters change, whatever the locale; other bytes pass through.
std::string upper(std::string text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// An empty text is no number, which port and format_by_name rely on; a sign or a space fails too.
bool digits(const std::string &text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "COM" and digits, as a port is written; DOOR.SYS adds a colon.
bool port(const std::string &text, bool colon) {
  std::string name = upper(text);
  if (colon && name.ends_with(':')) name.pop_back();
  // "COM1:" loses its colon and leaves "1", which passes; a bare "COM" leaves an empty text, which
  // fails.
  return name.starts_with("COM") && digits(name.substr(3));
}

// A file without LF ends its lines with CR alone.
Lines lines_of(const std::string &text) {
  char end = text.find('\n') == std::string::npos ? '\r' : '\n';
  Lines lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t stop = std::min(text.find(end, start), text.size());
    std::string line = text.substr(start, stop - start);
    size_t first = line.find_first_not_of(" \t\r");
    size_t last = line.find_last_not_of(" \t\r");
    lines.push_back(first == std::string::npos ? "" : line.substr(first, last - first + 1));
    start = stop + 1;
  }
  return lines;
}

// Line n, counted from 1, or empty.
std::string line(const Lines &lines, size_t n) { return n <= lines.size() ? lines[n - 1] : ""; }

std::optional<long long> number(const std::string &text) {
  long long value = 0;
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "12x", an empty text and a value too large for long long
  // all give none. A minus sign is accepted, so callers check the range.
  if (status != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Time left of 0 or less says nothing useful: unknown.
std::optional<long long> positive(std::optional<long long> value, long long scale) {
  // The upper bound comes before the multiplication, so that 2^40 minutes times 60 still fits in a
  // long long.
  if (!value || *value <= 0 || *value > (1LL << 40)) return std::nullopt;
  return *value * scale;
}

// Each format's signs, the way its content is told, and its parser.

bool door32_signs(const Lines &lines) {
  std::string first = line(lines, 1);
  return lines.size() >= 10 && (first == "0" || first == "1" || first == "2") &&
         digits(line(lines, 2));
}

bool parse_door32(const Lines &lines, bool reads_line, DropFile &drop, std::string &error) {
  std::string comm = line(lines, 1), handle = line(lines, 2);
  if (comm != "0" && comm != "1" && comm != "2") {
    error = "line 1 of door32.sys is \"" + comm + "\", not a comm type (0, 1 or 2)";
    return false;
  }
  auto descriptor = number(handle);
  if (reads_line && (!digits(handle) || !descriptor || *descriptor > INT_MAX)) {
    error = "line 2 of door32.sys is \"" + handle + "\", not a " + LineHandleWord + " number";
    return false;
  }
  if (reads_line && comm != "0") drop.descriptor = static_cast<int>(*descriptor);
  drop.telnet = comm == "2";
  drop.seconds_left = positive(number(line(lines, 9)), 60);
  auto emulation = number(line(lines, 10));
  drop.ansi = emulation && *emulation >= 1 && *emulation <= 4;
  drop.node = line(lines, 11);
  drop.user = line(lines, 7).empty() ? line(lines, 6) : line(lines, 7);
  return true;
}

bool door_sys_signs(const Lines &lines) { return port(line(lines, 1), true); }

bool parse_door_sys(const Lines &lines, bool, DropFile &drop, std::string &) {
  drop.seconds_left = positive(number(line(lines, 18)), 1);
  if (!drop.seconds_left) drop.seconds_left = positive(number(line(lines, 19)), 60);
  std::string graphics = line(lines, 20);
  drop.ansi = graphics == "GR" || graphics == "RIP";
  drop.node = line(lines, 4);
  drop.user = line(lines, 36).empty() ? line(lines, 10) : line(lines, 36);
  return true;
}

bool dorinfo_signs(const Lines &lines) { return lines.size() >= 12 && port(line(lines, 4), false); }

// The node is in the file's name, not in the file.
bool parse_dorinfo(const Lines &lines, bool, DropFile &drop, std::string &) {
  drop.user = line(lines, 7);
  if (!line(lines, 8).empty()) drop.user += (drop.user.empty() ? "" : " ") + line(lines, 8);
  auto graphics = number(line(lines, 10));
  drop.ansi = graphics && *graphics != 0;
  drop.seconds_left = positive(number(line(lines, 12)), 60);
  return true;
}

bool chain_signs(const Lines &lines) {
  return lines.size() >= 16 && digits(line(lines, 1)) &&
         (line(lines, 14) == "0" || line(lines, 14) == "1");
}

bool parse_chain(const Lines &lines, bool, DropFile &drop, std::string &) {
  drop.user = line(lines, 2).empty() ? line(lines, 3) : line(lines, 2);
  drop.ansi = line(lines, 14) == "1";
  // Some BBSes write the seconds with a decimal point: 3600.00.
  std::string seconds = line(lines, 16);
  size_t point = seconds.find('.');
  if (point != std::string::npos &&
      (point + 1 == seconds.size() || digits(seconds.substr(point + 1))))
    seconds.resize(point);
  drop.seconds_left = positive(number(seconds), 1);
  return true;
}

// A drop-file format, one row each: a new format is a row here, its signs and
// parser above, and its entry in the manual.
struct FormatRow {
  DropFormat format;
  // Its name in messages, which --dropfile-format takes with or without the
  // extension, in any case.
  const char *name;
  // How the help and the errors list its files' names.
  const char *listed;
  // The files' names that stand for it, in upper case; "#" is the node's
  // number, which the name then gives.
  const char *file_names[3] = {};
  // The line it can name beside the standard streams, for the help; or none.
  const char *line = nullptr;
  bool (*signs)(const Lines &lines);
  // A field that is missing or malformed counts as unknown; false with the
  // reason in error for one it cannot do without.
  // reads_line: whether the drop file names the caller's line, or the run
  // knows it otherwise (--connect).
  bool (*parse)(const Lines &lines, bool reads_line, DropFile &drop, std::string &error);
};

constexpr FormatRow Formats[] = {
    {.format = DropFormat::Door32,
     .name = "DOOR32.SYS",
     .listed = "DOOR32.SYS",
     .file_names = {"DOOR32.SYS"},
     .line = "socket or serial descriptor",
     .signs = door32_signs,
     .parse = parse_door32},
    {.format = DropFormat::DoorSys,
     .name = "DOOR.SYS",
     .listed = "DOOR.SYS",
     .file_names = {"DOOR.SYS"},
     .signs = door_sys_signs,
     .parse = parse_door_sys},
    {.format = DropFormat::DorInfo,
     .name = "DORINFO.DEF",
     .listed = "DORINFOn.DEF",
     .file_names = {"DORINFO.DEF", "DORINFO#.DEF", "DORINFO.#"},
     .signs = dorinfo_signs,
     .parse = parse_dorinfo},
    {.format = DropFormat::Chain,
     .name = "CHAIN.TXT",
     .listed = "CHAIN.TXT",
     .file_names = {"CHAIN.TXT"},
     .signs = chain_signs,
     .parse = parse_chain},
};

const FormatRow &row_of(DropFormat format) {
  for (const FormatRow &row : Formats)
    if (row.format == format) return row;
  return Formats[0];
}

// "A, B, C or D".
std::string one_or_another(const std::vector<std::string> &words) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i)
    text += std::string(i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  return text;
}

// Whether the upper-case name fits the pattern, whose "#" stands for digits:
// those go to node.
bool name_fits(const std::string &name, const std::string &pattern, std::string &node) {
  size_t mark = pattern.find('#');
  if (mark == std::string::npos) return name == pattern;
  std::string after = pattern.substr(mark + 1);
  if (name.size() <= pattern.size() - 1 || !name.starts_with(pattern.substr(0, mark)) ||
      !name.ends_with(after))
    return false;
  std::string digits_there = name.substr(mark, name.size() - mark - after.size());
  if (!digits(digits_there)) return false;
  node = digits_there;
  return true;
}

std::string one_of(const std::vector<DropFormat> &formats) {
  std::vector<std::string> names;
  for (DropFormat format : formats) names.push_back(std::string("a ") + format_name(format));
  return one_or_another(names);
}

// Whether the format's files' names hold the node.
bool names_node(DropFormat format) {
  for (const char *pattern : row_of(format).file_names)
    if (pattern && std::strchr(pattern, '#')) return true;
  return false;
}

// The format that name, option and content agree on; none with the reason in error.
std::optional<DropFormat> place(const std::string &text, std::optional<DropFormat> named,
                                std::string &error) {
  std::vector<DropFormat> signs = formats_by_content(text);
  if (named) {
    if (signs.empty() || std::find(signs.begin(), signs.end(), *named) != signs.end()) return named;
    error =
        "it is taken for a " + std::string(format_name(*named)) + " but reads as " + one_of(signs);
    return std::nullopt;
  }
  if (signs.size() == 1) return signs[0];
  error = signs.empty() ? "it reads as no drop file that quote-door knows"
                        : "it reads as " + one_of(signs);
  error += ": name it " + drop_file_names() + ", or give --dropfile-format";
  return std::nullopt;
}

// The file's text; false with one line naming the file in error.
bool read_text(const std::string &path, std::string &text, std::string &error) {
  // Not blocking: a FIFO opens at once, to be refused below.
  FileKind kind = FileKind::Other;
  int fd = open_for_reading(path, kind);
  if (fd < 0) {
    error = "cannot read the drop file " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string problem;
  ptrdiff_t got = 0;
  char buffer[4096];
  // Reading stops once the text is over the limit, so a huge file costs at most one buffer more
  // than MostBytes. A file of exactly MostBytes is still accepted. For anything but a regular file
  // nothing is read and got stays 0.
  while (kind == FileKind::Regular && text.size() <= MostBytes &&
         (got = runtime::system::read_file(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(got));
  // Taken before the close, which may change errno; it is used only when got is negative.
  int failure = errno;
  runtime::system::close_file(fd);
  if (kind != FileKind::Regular)
    problem = " is not a regular file";
  else if (got < 0)
    problem = ": " + std::string(std::strerror(failure));
  else if (text.size() > MostBytes)
    problem = " is too large to be one";
  else if (text.find_first_not_of(" \t\r\n") == std::string::npos)
    problem = " is empty";
  if (!problem.empty())
    error = (got < 0 ? "cannot read the drop file " : "the drop file ") + path + problem;
  return problem.empty();
}

}  // namespace

const char *format_name(DropFormat format) { return row_of(format).name; }

std::string format_names() {
  std::vector<std::string> names;
  for (const FormatRow &row : Formats) names.push_back(row.name);
  return one_or_another(names);
}

std::string drop_file_names() {
  std::vector<std::string> names;
  for (const FormatRow &row : Formats) names.push_back(row.listed);
  return one_or_another(names);
}

std::string drop_file_lines() {
  std::vector<std::string> lines;
  for (const FormatRow &row : Formats)
    if (row.line) lines.push_back(std::string(row.name) + "'s " + row.line);
  return one_or_another(lines);
}

std::optional<DropFormat> format_called(const std::string &word) {
  std::string name = upper(word);
  for (const FormatRow &row : Formats) {
    std::string full = row.name;
    if (name == full || name == full.substr(0, full.find('.'))) return row.format;
  }
  return std::nullopt;
}

std::optional<DropFormat> format_by_name(const std::string &path, std::string &node) {
  std::string name = upper(path.substr(path.find_last_of(PathSeparators) + 1));
  for (const FormatRow &row : Formats)
    for (const char *pattern : row.file_names)
      if (pattern && name_fits(name, pattern, node)) return row.format;
  return std::nullopt;
}

std::vector<DropFormat> formats_by_content(const std::string &text) {
  Lines lines = lines_of(text);
  std::vector<DropFormat> signs;
  for (const FormatRow &row : Formats)
    if (row.signs(lines)) signs.push_back(row.format);
  return signs;
}

bool parse_drop_file(const std::string &text, DropFormat format, DropFile &drop, std::string &error,
                     bool reads_line) {
  drop = DropFile{};
  drop.format = format;
  return row_of(format).parse(lines_of(text), reads_line, drop, error);
}

bool read_drop_file(const std::string &path, std::optional<DropFormat> named, DropFile &drop,
                    std::string &error, bool reads_line) {
  std::string text, why, node;
  if (!read_text(path, text, error)) return false;
  std::optional<DropFormat> by_name = format_by_name(path, node);
  std::optional<DropFormat> format = place(text, named ? named : by_name, why);
  if (!format || !parse_drop_file(text, *format, drop, why, reads_line)) {
    error = "the drop file " + path + ": " + why;
    return false;
  }
  if (names_node(*format)) drop.node = node;
  return true;
}

}  // namespace door
