// SPDX-License-Identifier: MIT
// The sandbox of a run or a sysop's tool: what each may still read once
// start-up is done.
#ifndef DOOR_CONFINEMENT_H
#define DOOR_CONFINEMENT_H

#include <string>

#include "door/options.h"

namespace door {

// Confines the process, unless --no-sandbox: it may read beneath the home
// and the folders of the quote files (and of their links' targets) that the
// options name, or of the fortune files of --from-fortune. The module, a
// run's or --list's, is loaded before: no code is mapped from here on. What
// the C library reads lazily is read first. On Windows it does nothing: there
// is no sandbox there.
void confine(const Options &options, const std::string &home);

// The sandbox's line of --version: its layers as a run with these options
// gets them, off where --no-sandbox says so.
std::string describe_confinement(const Options &options);

}  // namespace door

#endif
