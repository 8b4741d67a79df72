// SPDX-License-Identifier: MIT
// One place for the lines quote-door writes on standard error.
#include "common/diagnostics.h"

#include <cstdio>

#include "runtime/runtime.h"

namespace door {

namespace {

std::string Name = "quote-door";

}  // namespace

void set_program_name(const char *argv0) {
  if (!argv0 || !*argv0) return;
  Name = name_in_messages(argv0);
}

const std::string &program_name() { return Name; }

void diagnose(const std::string &message) {
  if (runtime::messages_silenced()) return;
  std::string line = runtime::printable(Name) + ": " + runtime::printable(message) + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace door
