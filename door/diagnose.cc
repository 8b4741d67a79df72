// Diagnostics for the sysop on standard error.
#include "door/diagnose.h"

#include <errno.h>

#include <cstdio>

#include "runtime/runtime.h"

namespace door {

namespace {

bool DiagnosticsOn = true;

}  // namespace

void set_diagnostics(bool on) { DiagnosticsOn = on; }

void diagnose(const std::string &message) {
  if (!DiagnosticsOn) return;
  std::fprintf(stderr, "%s: %s\n", runtime::printable(program_invocation_short_name).c_str(),
               runtime::printable(message).c_str());
}

}  // namespace door
