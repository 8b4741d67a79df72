// SPDX-License-Identifier: MIT
// How long the kernel takes to install the run's system call filter: each
// install in a child of its own (a filter cannot be taken off), timed around
// the one prctl, after no_new_privs. Prints the median, the quartiles and
// the filter's length. Built by bench/filter_install.sh with the filter that
// make_syscall_filter wrote for a build (its syscall_filters.inc).
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

#include "syscall_filters.inc"

int64_t now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The install's time in nanoseconds, or -1 when the kernel refused the filter.
int64_t one_install() {
  int report[2];
  if (pipe(report) != 0) return -1;
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(report[0]);
    std::vector<sock_filter> bpf(std::begin(RunFilter), std::end(RunFilter));
    sock_fprog filter = {static_cast<unsigned short>(bpf.size()), bpf.data()};
    int64_t took = -1;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0) {
      int64_t start = now_ns();
      if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter, 0, 0) == 0) took = now_ns() - start;
    }
    _exit(write(report[1], &took, sizeof took) == sizeof took ? 0 : 1);
  }
  close(report[1]);
  int64_t took = -1;
  if (read(report[0], &took, sizeof took) != sizeof took) took = -1;
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return took;
}

}  // namespace

int main(int argc, char **argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 401;
  if (rounds < 1 || rounds > 100000) {
    std::fprintf(stderr, "usage: filter_install [ROUNDS]  (1 to 100000; default 401)\n");
    return 2;
  }
  std::vector<int64_t> times;
  for (int i = 0; i < rounds; ++i) {
    int64_t took = one_install();
    if (took < 0) {
      std::fprintf(stderr, "filter_install: the filter cannot be installed here\n");
      return 1;
    }
    times.push_back(took);
  }
  std::sort(times.begin(), times.end());
  auto us = [&](size_t at) { return static_cast<double>(times[at]) / 1000.0; };
  std::printf(
      "seccomp install of %zu instructions: median %.1f us (quartiles %.1f-%.1f), %d installs\n",
      std::size(RunFilter), us(times.size() / 2), us(times.size() / 4), us(times.size() * 3 / 4),
      rounds);
  return 0;
}
