// SPDX-License-Identifier: MIT
// Each line goes out in one write to a file opened with O_APPEND, which the
// system keeps whole when several nodes write at once.
#include "bbs_files/call_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/runtime.h"

namespace door {

namespace {

std::string field(const std::string &text) { return text.empty() ? "-" : runtime::printable(text); }

}  // namespace

std::string log_line(std::time_t when, const std::string &node, const std::string &user,
                     const std::string &label) {
  std::tm local{};
  localtime_r(&when, &local);
  char time[40];
  size_t length = std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%S%z", &local);
  std::string stamp(time, length);
  if (stamp.size() >= 5) stamp.insert(stamp.size() - 2, ":");  // +0100 as +01:00
  return stamp + "\t" + field(node) + "\t" + field(user) + "\t" + field(label) + "\n";
}

bool append_log_line(const std::string &path, const std::string &line, std::string &error) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0644);
  ssize_t wrote = fd < 0 ? -1 : write(fd, line.data(), line.size());
  int failure = errno;
  if (fd >= 0 && close(fd) != 0 && wrote >= 0) {
    wrote = -1;
    failure = errno;
  }
  if (wrote == static_cast<ssize_t>(line.size())) return true;
  error = "cannot append to the log " + path + ": " +
          (wrote < 0 ? std::strerror(failure) : "a short write");
  return false;
}

}  // namespace door
