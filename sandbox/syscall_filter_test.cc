// SPDX-License-Identifier: MIT
// The system call filter, in a child of its own: the run may signal itself,
// which takes the pid patched into the built filter, and no other process;
// it never maps memory as code; it shuts down the socket patched in as its
// own, and no other; it renames and removes files only when it is to write
// them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "sandbox/syscall_filter.h"

namespace {

constexpr int Skipped = 77;

// Whether the filter let the call through: it fails with EPERM when not.
bool passed(long result) { return result == 0 || errno != EPERM; }

// 0 when each call went as the filter means, else the number of the first
// that did not: 1 the signal to itself, 2 tgkill to itself, 3 the signal to
// its parent, 4 executable memory, 5 memory to write, 6 memory made
// executable, 7 the shutdown of its own socket, 8 of another (the BBS's, or
// any where it has none), 9 a file removed, 10 renamed, 11 its mode set.
int try_calls_under_filter(pid_t parent, bool owns_socket, bool writes_files) {
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return Skipped;
  int own[2], handed[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, own) != 0 || socketpair(AF_UNIX, SOCK_STREAM, 0, handed))
    return Skipped;
  bool refused = false;
  if (sandbox::restrict_system_calls(owns_socket ? own[0] : -1, writes_files, refused) != "on")
    return Skipped;
  if (kill(getpid(), 0) != 0) return 1;
  if (syscall(SYS_tgkill, getpid(), gettid(), 0) != 0) return 2;
  if (kill(parent, 0) == 0 || errno != EPERM) return 3;
  void *code = mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (code != MAP_FAILED || errno != EPERM) return 4;
  void *data = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) return 5;
  if (mprotect(data, 4096, PROT_READ | PROT_EXEC) == 0 || errno != EPERM) return 6;
  if ((shutdown(own[0], SHUT_WR) == 0) != owns_socket || (!owns_socket && errno != EPERM)) return 7;
  if (shutdown(handed[0], SHUT_WR) == 0 || errno != EPERM) return 8;
  // On names that are not there, so that a call let through fails with ENOENT.
  if (passed(unlinkat(AT_FDCWD, "/nonexistent/quote-door", 0)) != writes_files) return 9;
  if (passed(renameat(AT_FDCWD, "/nonexistent/a", AT_FDCWD, "/nonexistent/b")) != writes_files)
    return 10;
  if (passed(fchmod(-1, 0644)) != writes_files) return 11;
  return 0;
}

TEST(SyscallFilterTest,
     SignalsOnlyItselfNeverMapsCodeShutsOnlyItsOwnSocketAndWritesOnlyWhenAllowed) {
  for (int trial = 0; trial < 3; ++trial) {
    bool owns_socket = trial == 1, writes_files = trial == 2;
    pid_t parent = getpid();
    pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) _exit(try_calls_under_filter(parent, owns_socket, writes_files));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == Skipped) GTEST_SKIP() << "this build or kernel gives no filter";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "owns_socket " << owns_socket << ", writes_files " << writes_files;
  }
}

}  // namespace
