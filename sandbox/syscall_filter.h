// SPDX-License-Identifier: MIT
// The system call layer of the sandbox, a seccomp filter that libseccomp
// built at build time (make_syscall_filter.cc).
#ifndef SANDBOX_SYSCALL_FILTER_H
#define SANDBOX_SYSCALL_FILTER_H

#include <cstdint>
#include <string>

namespace sandbox {

// Stands for the run's own pid in the built filters, the one value known
// only at run time: above any pid the kernel gives (at most 2^22).
constexpr uint32_t PidPlaceholder = 0x7E57F11D;

// Allows only the calls of a run, and with writes_files those that make,
// rename and remove files and set their mode and owner; any other fails with
// EPERM, and so does a mapping of executable memory. "on", or why not;
// refused is set when the kernel, or an emulator, turned the filter down as
// invalid.
std::string restrict_system_calls(bool writes_files, bool &refused);

}  // namespace sandbox

#endif
