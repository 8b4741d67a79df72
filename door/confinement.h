// SPDX-License-Identifier: MIT
// The sandbox of a run or a sysop's tool: what each may still read once
// start-up is done.
#ifndef DOOR_CONFINEMENT_H
#define DOOR_CONFINEMENT_H

#include <string>

#include "common/line_handle.h"

namespace door {

struct Options;
struct ReadPlan;

// Confines the process, unless --no-sandbox. A run reads no file by name
// from here on: its quote files are open already. A tool may read each of
// the files of its plan itself (a quote file, a fortune file); --into may
// make, write and remove files in its target's folder. The module, a run's
// or --list's, is loaded before: no code is mapped from here on.
// own_socket, the run's own connection (made by --connect, or served by
// --telnet), may be shut down. What the
// C library reads lazily is read first. On Windows it does nothing: there
// is no sandbox there.
void confine(const Options &options, const ReadPlan &plan, LineHandle own_socket = NoLine);

// The sandbox's line of --version: its layers as a run with these options
// gets them, off where --no-sandbox says so.
std::string describe_confinement(const Options &options);

}  // namespace door

#endif
