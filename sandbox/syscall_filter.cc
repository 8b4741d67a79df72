// SPDX-License-Identifier: MIT
// The calls a run makes once it is confined, as strace shows them for a run
// at a terminal, a door run on a socket, a --telnet run, a --log run and the
// sysop's tools, and what the C library makes of them elsewhere. Not among
// them: execve, socket, connect, bind, ptrace, clone, fork, setuid and the
// other changes of identity, mount, unshare, and anything else.
#include "sandbox/syscall_filter.h"

#include <seccomp.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

namespace sandbox {

namespace {

constexpr const char *Allowed[] = {
    // The caller's line, the quote files and the log. (Names an architecture
    // lacks, such as poll on arm64 or mmap2 on x86-64, are passed over.)
    "read", "pread64", "write", "writev", "close", "poll", "ppoll", "ppoll_time64", "recvfrom",
    "recv", "sendto", "send", "openat", "getdents64", "newfstatat", "fstat", "fstat64", "fstatat64",
    "statx", "readlink", "readlinkat", "getcwd", "lseek", "_llseek", "fcntl", "fcntl64", "flock",
    "ftruncate", "ftruncate64",
    // Memory; mmap and mprotect below.
    "munmap", "mremap", "brk", "madvise",
    // Time, the deadline's timer, the lock's pauses and the signals.
    "clock_gettime", "clock_gettime64", "gettimeofday", "time", "nanosleep", "clock_nanosleep",
    "clock_nanosleep_time64", "timer_create", "timer_settime", "timer_settime64", "timer_delete",
    "rt_sigaction", "rt_sigreturn", "sigreturn", "rt_sigprocmask", "restart_syscall",
    // The process itself.
    "getrandom", "getpid", "gettid", "geteuid", "futex", "exit", "exit_group",
    // Landlock, which is set up after the filter and can only narrow what is allowed.
    "landlock_create_ruleset", "landlock_add_rule", "landlock_restrict_self"};

// The terminal's settings, its size and what is waiting to be read.
constexpr unsigned long TerminalRequests[] = {TCGETS,     TCSETS,    TCSETSW,  TCSETSF, TCFLSH,
                                              TIOCGWINSZ, TIOCGPGRP, FIONREAD, FIONBIO};

#ifdef QUOTE_SANITIZE
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

// A test of argument number arg, as libseccomp's SCMP_A0 to SCMP_A5 make one,
// without their compound literals, which are C's and not C++'s.
constexpr scmp_arg_cmp argument(unsigned arg, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0) {
  return {arg, op, a, b};
}

bool build(scmp_filter_ctx filter, bool loads_modules) {
  for (const char *name : Allowed) {
    int number = seccomp_syscall_resolve_name(name);
    // A call this architecture does not have needs no rule.
    if (number != __NR_SCMP_ERROR && seccomp_rule_add(filter, SCMP_ACT_ALLOW, number, 0) != 0)
      return false;
  }
  for (unsigned long request : TerminalRequests)
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(ioctl), 1,
                         argument(1, SCMP_CMP_MASKED_EQ, 0xFFFFFFFFu, request)) != 0)
      return false;
  // Signals to itself alone: raise, and the stop of Ctrl-Z.
  auto self = static_cast<scmp_datum_t>(getpid());
  if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1,
                       argument(0, SCMP_CMP_EQ, self)) ||
      seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(kill), 1, argument(0, SCMP_CMP_EQ, self)))
    return false;
  for (const char *name : {"mmap", "mmap2", "mprotect"}) {
    int call = seccomp_syscall_resolve_name(name);
    if (call == __NR_SCMP_ERROR) continue;
    int added = loads_modules ? seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0)
                              : seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1,
                                                 argument(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    if (added != 0) return false;
  }
  return true;
}

}  // namespace

std::string restrict_system_calls(bool loads_modules, bool &refused) {
  refused = false;
  if (Sanitized) return "off in this build: the sanitizers' leak check needs ptrace";
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
  if (!filter) return "unavailable: libseccomp cannot build a filter";
  std::string result = "on";
  // The kernel's own error rather than libseccomp's ECANCELED.
  seccomp_attr_set(filter, SCMP_FLTATR_API_SYSRAWRC, 1);
  if (!build(filter, loads_modules)) {
    result = "unavailable: libseccomp cannot build a filter";
  } else if (int error = seccomp_load(filter); error != 0) {
    // qemu-user turns every guest's filter down as invalid; a service
    // manager's own filter may forbid the calls (EPERM), which says nothing
    // of Landlock.
    refused = error == -EINVAL;
    result = "refused: " + std::string(std::strerror(-error)) +
             (refused ? " (as qemu-user refuses a guest's filter)" : "");
  }
  seccomp_release(filter);
  return result;
}

}  // namespace sandbox
