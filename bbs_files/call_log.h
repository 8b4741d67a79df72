// SPDX-License-Identifier: MIT
// The sysop's log of runs: one line each, appended, so that many nodes can
// share one file.
#ifndef BBS_FILES_CALL_LOG_H
#define BBS_FILES_CALL_LOG_H

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace door {

struct LogFields {
  std::string node;
  std::string user;
  std::string label;
  std::optional<long long> quote;  // the quote shown, numbered as --pick counts
  std::string file;                // the quote file, as the sysop names it
};

// "TIME<tab>NODE<tab>USER<tab>LABEL<tab>QUOTE<tab>FILE": the local time in ISO
// 8601 with its offset, then the fields as given ("-" for an empty one or no
// quote), each with control characters escaped so that no field can break
// the line.
std::string log_line(std::time_t when, const LogFields &fields);

// Opens the log at path for appending, made when missing, without ever
// waiting on it: a FIFO with no reader fails at once. Gives the descriptor,
// or -1 with the failure (an errno, or LogNotRegular) in failure. Opened at
// the start of a run, so that a run confined later still writes its line.
int open_log(const char *path, int &failure);

// Appends the line to the log open on fd: a FIFO, a device or a folder is
// refused, the lock is waited for a bounded time, and a write over the
// file-size limit fails rather than ending the program. Under an exclusive
// lock of the whole file (flock; LockFileEx on Windows), so that the file
// holds whole lines whatever other nodes do: a line that could not be written
// whole is taken back. Only async-signal-safe calls. Gives 0 or the failure.
int append_log_line(int fd, const char *line, size_t length);

// One line for the user on a failure of open_log or append_log_line.
std::string log_failure(const std::string &path, int failure);

// The line for a failure of open_log, told apart by asking the system: the
// log's folder does not exist, or this user (by name, or by number when it
// has none) may not write the file, its folder, or reach that folder. Made
// when open_log fails, before the run is confined and can ask no more.
std::string log_open_failure(const std::string &path, int failure);

// The line for a reason already in words.
std::string log_failure_saying(const std::string &path, const std::string &reason);

// Failures besides an errno.
inline constexpr int LogNotRegular = -1;
inline constexpr int LogLocked = -2;

}  // namespace door

#endif
