// SPDX-License-Identifier: MIT
// --check -D FILE: the drop file read as a door run reads it, and what the
// run would make of it, for the sysop to see.
#ifndef DOOR_DROP_FILE_REPORT_H
#define DOOR_DROP_FILE_REPORT_H

#include "door/options.h"

namespace door {

// Writes what the drop file of options says to standard output, a line for
// each thing a run takes from it: 0; or one line on standard error saying
// why a run would refuse it: 2.
int report_drop_file(const Options &options);

}  // namespace door

#endif
