// SPDX-License-Identifier: MIT
// The host that quote-door is: the shared runtime, with the screen and the
// keys of the caller at this terminal or on a BBS's line.
#ifndef DOOR_DOOR_HOST_H
#define DOOR_DOOR_HOST_H

#include <optional>
#include <string>
#include <vector>

#include "bbs_files/run_log.h"
#include "caller_line/connection.h"
#include "caller_line/screen.h"
#include "door/caller_memory.h"
#include "door/read_plan.h"
#include "door/served_quote_file.h"
#include "door/supervisor.h"
#include "runtime/runtime.h"

namespace door {

// What a run of the door host is set to do.
struct DoorSettings {
  std::optional<int32_t> pick;  // what next_random returns, when set
  bool no_wait = false;         // the key wait returns at once
  std::string home_shown;       // the folder of the plug-in's drive C: as the sysop named it
  // The run's quote files, opened, and which of them the plug-in is handed:
  // none when there is none, or none of several was left to draw from.
  const std::vector<PlannedFile> *files = nullptr;
  std::optional<size_t> served;
  std::string none_left;                // why no quote file of several was left to draw from
  const QuoteFilter *filter = nullptr;  // the quotes the run may show; null for every quote
  std::optional<uint64_t> day;          // --daily: the day's key
  CallerMemory *caller = nullptr;       // --remember: the caller's order, when remembered
  // Where report_label appends a line, with the caller's node and user; no
  // log when empty.
  std::string log;
  std::string node;
  std::string user;
  // The label handed to the plug-in, which keeps 13 characters of it: the
  // log has it whole.
  std::string label;

  // Whether the host counts the quotes as the plug-in reads them: for the
  // log's quote number, or for a choice of the host's.
  bool counts() const { return !log.empty() || filter || day || caller; }
};

struct DoorHost : runtime::Runtime {
  DoorHost(Screen &screen, Connection &connection, DoorSettings settings);

  Screen &screen;
  Connection &connection;
  const DoorSettings settings;
  host_service table[HOST_SERVICE_COUNT];
  host_read_line_fn read_line = nullptr;  // the runtime's, which counted_read_line calls
  QuoteFileWatch watch;                   // what the plug-in did with its quote file
  RunLog log;  // the run's line, from report_label on, in a run of one process

  // Whether the quotes are counted as the plug-in reads them: for the log's
  // line, its own or the supervisor's, or for a choice of the host's.
  bool counts() const;
  // The quote file that the plug-in is handed, or null.
  const PlannedFile *served_file() const {
    return settings.files && settings.served ? &(*settings.files)[*settings.served] : nullptr;
  }

  // From here on the run's line is the supervisor's to write, told through link.
  void report_to(SupervisorLink *link);
  // The plug-in has reported this label.
  void labelled(const std::string &label);
  // The plug-in has opened the quote file of this index in settings.files.
  void opened(size_t index);
  // Writes the run's line to the log, with the quote shown, unless it was
  // written; a failure is said on standard error.
  void write_log();
  // The caller's order past the quote shown, when the caller is remembered.
  void remember_shown();

 private:
  SupervisorLink *supervisor_ = nullptr;
};

}  // namespace door

#endif
