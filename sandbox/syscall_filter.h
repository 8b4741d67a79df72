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

// The calls a confined process still needs besides a run's.
enum class Calls {
  Run,
  LoadingModules,  // memory mapped executable, for modules still to be loaded
  WritingFiles,    // files made, renamed and removed, their mode and owner set
};

// Allows only the calls of a run, and those of calls; any other fails with
// EPERM. "on", or why not; refused is set when the kernel, or an emulator,
// turned the filter down as invalid.
std::string restrict_system_calls(Calls calls, bool &refused);

}  // namespace sandbox

#endif
