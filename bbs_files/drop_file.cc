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

struct Named {
  const char *name;
  DropFormat format;
};
constexpr Named Formats[] = {
    {"DOOR32.SYS", DropFormat::Door32},
    {"DOOR.SYS", DropFormat::DoorSys},
    {"DORINFO.DEF", DropFormat::DorInfo},
    {"CHAIN.TXT", DropFormat::Chain},
};

std::string upper(std::string text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool digits(const std::string &text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "COM" and digits, as a port is written; DOOR.SYS adds a colon.
bool port(const std::string &text, bool colon) {
  std::string name = upper(text);
  if (colon && name.ends_with(':')) name.pop_back();
  return name.starts_with("COM") && digits(name.substr(3));
}

// A file without LF ends its lines with CR alone.
std::vector<std::string> lines_of(const std::string &text) {
  char end = text.find('\n') == std::string::npos ? '\r' : '\n';
  std::vector<std::string> lines;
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
std::string line(const std::vector<std::string> &lines, size_t n) {
  return n <= lines.size() ? lines[n - 1] : "";
}

std::optional<long long> number(const std::string &text) {
  long long value = 0;
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Time left of 0 or less says nothing useful: unknown.
std::optional<long long> positive(std::optional<long long> value, long long scale) {
  if (!value || *value <= 0 || *value > (1LL << 40)) return std::nullopt;
  return *value * scale;
}

bool parse_door32(const std::vector<std::string> &lines, bool reads_line, DropFile &drop,
                  std::string &error) {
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

void parse_door_sys(const std::vector<std::string> &lines, DropFile &drop) {
  drop.seconds_left = positive(number(line(lines, 18)), 1);
  if (!drop.seconds_left) drop.seconds_left = positive(number(line(lines, 19)), 60);
  std::string graphics = line(lines, 20);
  drop.ansi = graphics == "GR" || graphics == "RIP";
  drop.node = line(lines, 4);
  drop.user = line(lines, 36).empty() ? line(lines, 10) : line(lines, 36);
}

void parse_dorinfo(const std::vector<std::string> &lines, DropFile &drop) {
  drop.user = line(lines, 7);
  if (!line(lines, 8).empty()) drop.user += (drop.user.empty() ? "" : " ") + line(lines, 8);
  auto graphics = number(line(lines, 10));
  drop.ansi = graphics && *graphics != 0;
  drop.seconds_left = positive(number(line(lines, 12)), 60);
}

void parse_chain(const std::vector<std::string> &lines, DropFile &drop) {
  drop.user = line(lines, 2).empty() ? line(lines, 3) : line(lines, 2);
  drop.ansi = line(lines, 14) == "1";
  // Some BBSes write the seconds with a decimal point: 3600.00.
  std::string seconds = line(lines, 16);
  size_t point = seconds.find('.');
  if (point != std::string::npos &&
      (point + 1 == seconds.size() || digits(seconds.substr(point + 1))))
    seconds.resize(point);
  drop.seconds_left = positive(number(seconds), 1);
}

std::string one_of(const std::vector<DropFormat> &formats) {
  std::string names;
  for (size_t i = 0; i < formats.size(); ++i)
    names += std::string(i == 0                    ? ""
                         : i + 1 == formats.size() ? " or "
                                                   : ", ") +
             "a " + format_name(formats[i]);
  return names;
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
  error += ": name it DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT, or give --dropfile-format";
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
  while (kind == FileKind::Regular && text.size() <= MostBytes &&
         (got = runtime::system::read_file(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(got));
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

const char *format_name(DropFormat format) {
  for (const Named &named : Formats)
    if (named.format == format) return named.name;
  return "";
}

std::optional<DropFormat> format_called(const std::string &word) {
  std::string name = upper(word);
  for (const Named &named : Formats) {
    std::string full = named.name;
    if (name == full || name == full.substr(0, full.find('.'))) return named.format;
  }
  return std::nullopt;
}

std::optional<DropFormat> format_by_name(const std::string &path, std::string &node) {
  std::string name = upper(path.substr(path.find_last_of(PathSeparators) + 1));
  for (const Named &named : Formats)
    if (name == named.name) return named.format;
  // DORINFOn.DEF and DORINFO.n: n is the node.
  std::string n;
  if (name.starts_with("DORINFO.")) n = name.substr(8);
  if (name.starts_with("DORINFO") && name.ends_with(".DEF")) n = name.substr(7, name.size() - 11);
  if (!digits(n)) return std::nullopt;
  node = n;
  return DropFormat::DorInfo;
}

std::vector<DropFormat> formats_by_content(const std::string &text) {
  std::vector<std::string> lines = lines_of(text);
  std::string first = line(lines, 1);
  std::vector<DropFormat> signs;
  if (lines.size() >= 10 && (first == "0" || first == "1" || first == "2") &&
      digits(line(lines, 2)))
    signs.push_back(DropFormat::Door32);
  if (port(first, true)) signs.push_back(DropFormat::DoorSys);
  if (lines.size() >= 12 && port(line(lines, 4), false)) signs.push_back(DropFormat::DorInfo);
  if (lines.size() >= 16 && digits(first) && (line(lines, 14) == "0" || line(lines, 14) == "1"))
    signs.push_back(DropFormat::Chain);
  return signs;
}

bool parse_drop_file(const std::string &text, DropFormat format, DropFile &drop, std::string &error,
                     bool reads_line) {
  std::vector<std::string> lines = lines_of(text);
  drop = DropFile{};
  drop.format = format;
  switch (format) {
    case DropFormat::Door32:
      return parse_door32(lines, reads_line, drop, error);
    case DropFormat::DoorSys:
      parse_door_sys(lines, drop);
      break;
    case DropFormat::DorInfo:
      parse_dorinfo(lines, drop);
      break;
    case DropFormat::Chain:
      parse_chain(lines, drop);
      break;
  }
  return true;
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
  if (*format == DropFormat::DorInfo) drop.node = node;
  return true;
}

}  // namespace door
