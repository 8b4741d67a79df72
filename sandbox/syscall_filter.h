// SPDX-License-Identifier: MIT
// The system call layer of the sandbox, a seccomp filter built by libseccomp.
#ifndef SANDBOX_SYSCALL_FILTER_H
#define SANDBOX_SYSCALL_FILTER_H

#include <string>

namespace sandbox {

// Allows only the calls of a run; any other fails with EPERM. Memory is
// mapped executable only when modules are still to be loaded. "on", or why
// not; refused is set when the kernel, or an emulator, turned the filter
// down as invalid.
std::string restrict_system_calls(bool loads_modules, bool &refused);

}  // namespace sandbox

#endif
