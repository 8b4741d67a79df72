// SPDX-License-Identifier: MIT
// DOOR32.SYS has 11 lines and starts with its comm type, a single digit;
// DOOR.SYS has 31 or 52 and starts with a port such as "COM1:". Both are
// read liberally: spaces and CRs trimmed, LF or CR LF, extra lines ignored.
#include "bbs_files/drop_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

namespace door {

namespace {

// A drop file is a few hundred bytes; more than this is no drop file.
constexpr size_t MostBytes = 64 * 1024;

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    size_t first = line.find_first_not_of(" \t\r");
    size_t last = line.find_last_not_of(" \t\r");
    lines.push_back(first == std::string::npos ? "" : line.substr(first, last - first + 1));
    start = end + 1;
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

DropFile parse_door32(const std::vector<std::string> &lines) {
  DropFile drop;
  auto comm = number(line(lines, 1));
  auto handle = number(line(lines, 2));
  if (comm && (*comm == 1 || *comm == 2)) {
    // A descriptor that is not a valid number stays a bad one, for the caller to report.
    drop.descriptor = handle && *handle >= 0 && *handle <= 1 << 20 ? static_cast<int>(*handle) : -1;
    drop.telnet = *comm == 2;
  }
  drop.seconds_left = positive(number(line(lines, 9)), 60);
  auto emulation = number(line(lines, 10));
  drop.ansi = emulation && *emulation >= 1 && *emulation <= 4;
  drop.node = line(lines, 11);
  drop.user = line(lines, 7).empty() ? line(lines, 6) : line(lines, 7);
  return drop;
}

DropFile parse_door_sys(const std::vector<std::string> &lines) {
  DropFile drop;
  drop.seconds_left = positive(number(line(lines, 18)), 1);
  if (!drop.seconds_left) drop.seconds_left = positive(number(line(lines, 19)), 60);
  std::string graphics = line(lines, 20);
  drop.ansi = graphics == "GR" || graphics == "RIP";
  drop.node = line(lines, 4);
  drop.user = line(lines, 36).empty() ? line(lines, 10) : line(lines, 36);
  return drop;
}

}  // namespace

DropFile parse_drop_file(const std::string &text) {
  std::vector<std::string> lines = lines_of(text);
  std::string first = line(lines, 1);
  bool door32 = first.size() == 1 && first[0] >= '0' && first[0] <= '9';
  return door32 ? parse_door32(lines) : parse_door_sys(lines);
}

bool read_drop_file(const std::string &path, DropFile &drop, std::string &error) {
  int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  std::string text;
  ssize_t got = fd < 0 ? -1 : 0;
  char buffer[4096];
  while (fd >= 0 && text.size() <= MostBytes && (got = read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  int failure = errno;
  if (fd >= 0) close(fd);
  if (got < 0) {
    error = "cannot read the drop file " + path + ": " + std::strerror(failure);
    return false;
  }
  if (text.size() > MostBytes) {
    error = "the drop file " + path + " is too large to be one";
    return false;
  }
  drop = parse_drop_file(text);
  return true;
}

}  // namespace door
