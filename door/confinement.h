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
// options name, or of the fortune files of --from-fortune; --list may load
// the module again; --into may make, write and remove files in its target's
// folder. What the C library reads lazily is read first. On
// Windows it does nothing: there is no sandbox there.
void confine(const Options &options, const std::string &home, const std::string &module);

}  // namespace door

#endif
