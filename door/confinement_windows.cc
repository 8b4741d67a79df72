// SPDX-License-Identifier: MIT
// A run on Windows is not confined: the Linux sandbox (no new privileges,
// Landlock, the system call filter) has no counterpart in this build, which
// --version says. --no-sandbox, on the command line or in the configuration
// file, is taken and changes nothing.
#include "door/confinement.h"

#include "sandbox/sandbox.h"

namespace door {

void confine(const Options &, const ReadPlan &, LineHandle) {}

std::string describe_confinement(const Options &) { return sandbox::describe(); }

}  // namespace door
