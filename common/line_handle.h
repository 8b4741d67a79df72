// SPDX-License-Identifier: MIT
// The caller's line as the system names it: a descriptor on a POSIX system, a
// HANDLE or a SOCKET on Windows.
#ifndef COMMON_LINE_HANDLE_H
#define COMMON_LINE_HANDLE_H

#include <cstdint>

namespace door {

using LineHandle = std::intptr_t;

// No handle: -1 is no descriptor, and INVALID_HANDLE_VALUE on Windows.
constexpr LineHandle NoLine = -1;

}  // namespace door

#endif
