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
// Stands for the run's own connection, which it may shut down: the socket
// it made itself (--connect), or the one it serves (--telnet), standard
// output. Above any descriptor number (at most 2^30), so that it matches none where
// the run made no socket. A socket that the BBS handed down is never shut.
constexpr uint32_t OwnSocketPlaceholder = 0x7E575EC7;

// Allows only the calls of a run; any other fails with EPERM, and so does a
// mapping of executable memory; shutdown only on own_socket, when it is not
// -1; with writes_files also the calls that make, rename and remove files
// and set their mode and owner. "on", or why not; refused is set when the
// kernel, or an emulator, turned the filter down as invalid.
std::string restrict_system_calls(int own_socket, bool writes_files, bool &refused);

}  // namespace sandbox

#endif
