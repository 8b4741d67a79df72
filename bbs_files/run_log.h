// SPDX-License-Identifier: MIT
// This run's line in the sysop's log, kept ready from the plug-in's label on,
// so that a run cut before its key wait still leaves its line.
#ifndef BBS_FILES_RUN_LOG_H
#define BBS_FILES_RUN_LOG_H

#include <ctime>
#include <optional>
#include <string>

#include "bbs_files/call_log.h"

namespace door {

// The line is written once: when the key wait begins (the quote is known by
// then), or at the end of a run that has none; a run that a signal handler
// ends before then writes it through write_pending, with "-" for the quote.
// One RunLog at a time: the handler finds the line kept ready in globals.
class RunLog {
 public:
  RunLog() = default;
  ~RunLog();
  RunLog(const RunLog &) = delete;
  RunLog &operator=(const RunLog &) = delete;

  // The log to append to (none when empty), opened now, and the caller's node and user.
  void start(std::string path, std::string node, std::string user);
  // The plug-in's label: from now on the line is ready.
  void labelled(const std::string &label);
  // The quote file that the plug-in opened, as the sysop names it.
  void opened(const std::string &file);
  // Writes the line with the quote shown (none when no quote was), unless it
  // was written already; false with the reason when it could not be.
  bool write(std::optional<long long> quote, std::string &error);

  // For a handler that ends the program: writes the line kept ready, unless
  // it was written. Async-signal-safe.
  static void write_pending();

 private:
  // Makes the line with no quote the one write_pending writes.
  void keep_ready();

  std::string path_;
  int fd_ = -1;
  std::string open_error_;  // why the log did not open, said when the line is due
  std::time_t when_ = 0;
  LogFields fields_;
  std::string ready_;  // the line with "-" for the quote
  bool labelled_ = false;
  bool written_ = false;
};

}  // namespace door

#endif
