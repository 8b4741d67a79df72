// SPDX-License-Identifier: MIT
// Writes the system call filter of a run as a C++ array of BPF, built once at
// build time by libseccomp for the architecture it runs on, so that a run
// installs a ready program and does not load libseccomp.
//
// The calls a run makes once it is confined, as strace shows them for a run
// at a terminal, a door run on a socket, a --telnet run, a --log run and the
// sysop's tools, and what the C library makes of them elsewhere; the
// --into import's own in a filter of its own. Not among them: execve, socket, connect, bind,
// ptrace, clone, fork, setuid and the other changes of identity, mount, unshare, and anything else.
// shutdown is allowed on the run's own connection alone: the socket that a
// --connect run made, or the one that a --telnet run serves.
#include <linux/filter.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <sys/ioctl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "sandbox/syscall_filter.h"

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
    // Time, the lock's pauses and the signals. (A confined run with a
    // deadline has it kept by its supervisor, so no timer.)
    "clock_gettime", "clock_gettime64", "gettimeofday", "time", "nanosleep", "clock_nanosleep",
    "clock_nanosleep_time64", "rt_sigaction", "rt_sigreturn", "sigreturn", "rt_sigprocmask",
    "restart_syscall",
    // The process itself.
    "getrandom", "getpid", "gettid", "geteuid", "futex", "exit", "exit_group",
    // Landlock, which is set up after the filter and can only narrow what is allowed.
    "landlock_create_ruleset", "landlock_add_rule", "landlock_restrict_self"};

// --into's: its new file made beside the target, held, given the old one's
// mode and owner, written to disk and renamed over it, or removed.
constexpr const char *Writing[] = {"renameat", "renameat2", "unlinkat", "fchmod",    "fchown",
                                   "fchown32", "fsync",     "getegid",  "getegid32", "geteuid32"};

// The terminal's settings, its size and what is waiting to be read.
constexpr unsigned long TerminalRequests[] = {TCGETS,     TCSETS,    TCSETSW,  TCSETSF, TCFLSH,
                                              TIOCGWINSZ, TIOCGPGRP, FIONREAD, FIONBIO};

// A test of argument number arg, as libseccomp's SCMP_A0 to SCMP_A5 make one,
// without their compound literals, which are C's and not C++'s.
constexpr scmp_arg_cmp argument(unsigned arg, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0) {
  return {arg, op, a, b};
}

bool allow(scmp_filter_ctx filter, const char *name) {
  int number = seccomp_syscall_resolve_name(name);
  // A call this architecture does not have needs no rule.
  return number == __NR_SCMP_ERROR || seccomp_rule_add(filter, SCMP_ACT_ALLOW, number, 0) == 0;
}

bool build(scmp_filter_ctx filter, bool writes_files) {
  for (const char *name : Allowed)
    if (!allow(filter, name)) return false;
  if (writes_files)
    for (const char *name : Writing)
      if (!allow(filter, name)) return false;
  for (unsigned long request : TerminalRequests)
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(ioctl), 1,
                         argument(1, SCMP_CMP_MASKED_EQ, 0xFFFFFFFFu, request)) != 0)
      return false;
  // Signals to itself alone: raise, and the stop of Ctrl-Z. The run patches
  // its own pid in for the placeholder.
  scmp_datum_t self = sandbox::PidPlaceholder;
  if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1,
                       argument(0, SCMP_CMP_EQ, self)) ||
      seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(kill), 1, argument(0, SCMP_CMP_EQ, self)))
    return false;
  // The clean close of the run's own connection, patched in as the pid is.
  if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(shutdown), 1,
                       argument(0, SCMP_CMP_EQ, sandbox::OwnSocketPlaceholder)))
    return false;
  // Memory, never executable: every module is loaded before the filter.
  for (const char *name : {"mmap", "mmap2", "mprotect"}) {
    int call = seccomp_syscall_resolve_name(name);
    if (call != __NR_SCMP_ERROR &&
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1,
                         argument(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)) != 0)
      return false;
  }
  return true;
}

// The filter as BPF, or nothing when libseccomp cannot build it. The calls
// are sorted into a binary tree (optimisation level 2) rather than tested in
// one long chain: the kernel runs the filter for every call number when it
// installs it, and a tree of about 80 calls takes a third of the chain's time.
std::vector<sock_filter> program(bool writes_files) {
  std::vector<sock_filter> bpf;
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
  FILE *exported = std::tmpfile();
  if (filter && exported && seccomp_attr_set(filter, SCMP_FLTATR_CTL_OPTIMIZE, 2) == 0 &&
      build(filter, writes_files) && seccomp_export_bpf(filter, fileno(exported)) == 0) {
    std::rewind(exported);
    sock_filter instruction;
    while (std::fread(&instruction, sizeof instruction, 1, exported) == 1)
      bpf.push_back(instruction);
  }
  if (exported) std::fclose(exported);
  seccomp_release(filter);
  return bpf;
}

// A placeholder must stand only for its value, in tests of equality (which
// libseccomp may share between kill and tgkill).
bool placeholder_is_unique(const std::vector<sock_filter> &bpf, uint32_t placeholder) {
  int tests = 0;
  for (const sock_filter &instruction : bpf) {
    if (instruction.k != placeholder) continue;
    if (instruction.code != (BPF_JMP | BPF_JEQ | BPF_K)) return false;
    ++tests;
  }
  return tests > 0;
}

bool write_array(FILE *out, const char *name, const std::vector<sock_filter> &bpf) {
  std::fprintf(out, "constexpr sock_filter %s[] = {\n", name);
  for (const sock_filter &i : bpf)
    std::fprintf(out, "    {0x%04x, %u, %u, 0x%08x},\n", i.code, i.jt, i.jf, i.k);
  return std::fprintf(out, "};\n") > 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_syscall_filter OUTPUT\n");
    return 2;
  }
  std::vector<sock_filter> run = program(false), writing = program(true);
  bool unique = true;
  for (const std::vector<sock_filter> *bpf : {&run, &writing})
    unique = unique && !bpf->empty() && placeholder_is_unique(*bpf, sandbox::PidPlaceholder) &&
             placeholder_is_unique(*bpf, sandbox::OwnSocketPlaceholder);
  if (!unique) {
    std::fprintf(stderr, "make_syscall_filter: libseccomp cannot build the filters\n");
    return 1;
  }
  FILE *out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// The system call filters of a run, written by make_syscall_filter.\n");
  bool written = write_array(out, "RunFilter", run) && write_array(out, "WritingFilter", writing);
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
