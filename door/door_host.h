// SPDX-License-Identifier: MIT
// The host that quote-door is: the shared runtime, with the screen and the
// keys of the caller at this terminal or on a BBS's line.
#ifndef DOOR_DOOR_HOST_H
#define DOOR_DOOR_HOST_H

#include <optional>
#include <string>

#include "bbs_files/run_log.h"
#include "caller_line/connection.h"
#include "caller_line/screen.h"
#include "door/sysop_services.h"
#include "runtime/runtime.h"

namespace door {

struct DoorHost : runtime::Runtime {
  DoorHost(Screen &screen, Connection &connection, std::optional<int32_t> pick);

  Screen &screen;
  Connection &connection;
  std::optional<int32_t> pick;  // what next_random returns, when set
  RunLog log;                   // the run's line, from report_label on
  host_service table[HOST_SERVICE_COUNT];
  QuoteFileWatch watch;  // what the plug-in did with its quote file
};

}  // namespace door

#endif
