// SPDX-License-Identifier: MIT
// Installs the filter built at build time, the run's own pid and socket patched in.
#include "sandbox/syscall_filter.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

namespace sandbox {

namespace {

#include "syscall_filters.inc"

#ifdef QUOTE_SANITIZE
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

}  // namespace

std::string restrict_system_calls(int own_socket, bool writes_files, bool &refused) {
  refused = false;
  if (Sanitized) return "off in this build: the sanitizers' leak check needs ptrace";
  std::vector<sock_filter> bpf(std::begin(RunFilter), std::end(RunFilter));
  if (writes_files) bpf.assign(std::begin(WritingFilter), std::end(WritingFilter));
  for (sock_filter &instruction : bpf) {
    if (instruction.code != (BPF_JMP | BPF_JEQ | BPF_K)) continue;
    if (instruction.k == PidPlaceholder) instruction.k = static_cast<uint32_t>(getpid());
    if (instruction.k == OwnSocketPlaceholder && own_socket >= 0)
      instruction.k = static_cast<uint32_t>(own_socket);
  }
  sock_fprog filter = {static_cast<unsigned short>(bpf.size()), bpf.data()};
  if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter, 0, 0) == 0) return "on";
  // qemu-user turns every guest's filter down as invalid; a service
  // manager's own filter may forbid the call (EPERM), which says nothing of
  // Landlock.
  int error = errno;
  refused = error == EINVAL;
  return "refused: " + std::string(std::strerror(error)) +
         (refused ? " (as qemu-user refuses a guest's filter)" : "");
}

}  // namespace sandbox
