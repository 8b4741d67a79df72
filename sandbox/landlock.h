// SPDX-License-Identifier: MIT
// The file system layer of the sandbox, through the kernel's Landlock.
#ifndef SANDBOX_LANDLOCK_H
#define SANDBOX_LANDLOCK_H

#include <string>

#include "sandbox/sandbox.h"

namespace sandbox {

// Allows what places grants, and no other access to the file system at
// all. "on" and the ABI, or why not. The sanitizers' build also reads /proc,
// which they read when the program ends.
std::string restrict_file_system(const Places &places);

}  // namespace sandbox

#endif
