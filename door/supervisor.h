// SPDX-License-Identifier: MIT
// A door run, or one with a deadline or a log, in two processes: the first
// keeps what a module must never reach (the log's descriptor, the deadline,
// the terminal's saved settings) and supervises a child that runs the module.
// On Windows, which has no sandbox, every run stays in one process.
#ifndef DOOR_SUPERVISOR_H
#define DOOR_SUPERVISOR_H

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "caller_line/line_system.h"
#include "common/line_handle.h"
#include "door/caller_memory.h"

namespace door {

// What the supervisor of a run knows of it by itself.
struct Supervision {
  std::optional<Clock::time_point> deadline;
  LineHandle line_in = NoLine;  // the caller's line, or standard input
  LineHandle line_out = NoLine;
  bool door = false;  // a BBS's caller: a hang-up ends the run quietly, with status 0
  // The log's line: the log (none when empty), the caller's node and user,
  // the label handed to the plug-in, and the run's quote files as the sysop
  // named them, which the child names by their index.
  std::string log;
  std::string node;
  std::string user;
  std::string label;
  std::vector<std::string> files;
  // What else the child keeps open: what the run opened and still needs.
  std::vector<int> keep;
  // The caller's record, read before the fork, which the supervisor alone
  // writes: null when the caller is not remembered.
  CallerMemory *caller = nullptr;
};

// The child's side: what it tells the supervisor, which writes the log's line.
class SupervisorLink {
 public:
  virtual ~SupervisorLink() = default;
  // The plug-in has reported its label: the line is ready from now on.
  virtual void labelled() = 0;
  // The plug-in has opened the run's quote file of this index.
  virtual void opened(size_t index) = 0;
  // The quote shown (none when none was), and the count of quotes the
  // caller's order chose it among (0 when the caller is not remembered):
  // returns once the line is written and the order moved on.
  virtual void shown(std::optional<long long> quote, uint32_t remembered_among) = 0;
};

// Whether a run has a supervisor: on POSIX systems, when it is confined and
// is a door, or has a deadline or a log.
bool supervised(bool confined, bool door, bool deadline, bool log);

// Forks. The supervisor waits for the child, puts the terminal back, writes
// the log's line and ends as the child did, and never returns. The child
// returns its link, having closed every descriptor but the standard streams,
// the caller's line and what it keeps; it dies with the supervisor. Null,
// with the reason in error, when no child could be made.
std::unique_ptr<SupervisorLink> supervise(const Supervision &run, std::string &error);

}  // namespace door

#endif
