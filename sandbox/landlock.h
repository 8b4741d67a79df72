// SPDX-License-Identifier: MIT
// The file system layer of the sandbox, through the kernel's Landlock.
#ifndef SANDBOX_LANDLOCK_H
#define SANDBOX_LANDLOCK_H

#include <string>
#include <vector>

namespace sandbox {

// Allows reading files and listing folders beneath the readable places, and
// reading and mapping the loadable ones as code, and no other access to the
// file system at all. "on" and the ABI, or why not. The sanitizers' build
// also reads /proc, which they read when the program ends.
std::string restrict_file_system(const std::vector<int> &readable,
                                 const std::vector<int> &loadable);

}  // namespace sandbox

#endif
