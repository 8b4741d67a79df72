// SPDX-License-Identifier: MIT
// On Windows every run stays in one process: there is no sandbox to keep a
// module from the log, the deadline or the console, so a second process
// would guard nothing.
#include "door/supervisor.h"

namespace door {

bool supervised(bool, bool, bool, bool) { return false; }

std::unique_ptr<SupervisorLink> supervise(const Supervision &, std::string &error) {
  error = "a run has no supervisor on Windows";
  return nullptr;
}

}  // namespace door
