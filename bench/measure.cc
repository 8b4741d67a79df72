// SPDX-License-Identifier: MIT
// Runs commands in turn, repeatedly, and prints each one's median wall time and peak resident
// set size.
//
// Usage: measure RUNS COMMAND [ARG]... [:: COMMAND [ARG]...]... prints one line
// "MEDIAN_MS PEAK_RSS_KIB MS..." per command, in order, the times of its runs last, round by
// round, so that two commands' times can be compared run for run. The commands take turns, one run each per
// round, so that a change in the machine's load weighs on all of them alike; an untimed round
// comes first to warm the caches. Each run has standard input and output on /dev/null. An
// argument "@RANDOM@" becomes a fresh random number from 0 to 2147483647 on each run. The peak
// is the largest of the runs'. A failing run fails the measurement.
//
// Built statically and kept free of the C++ library: the kernel counts the parent's memory in
// the peak of a child that it starts, so this program's own must stay below what it measures.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char **environ;

namespace {

constexpr int MostRuns = 1000;
constexpr int MostCommands = 16;
constexpr char RandomMarker[] = "@RANDOM@";
constexpr char Separator[] = "::";

struct Command {
  char **argv;  // as run, NULL-terminated
  char **given;
  int count;
  char random_text[16];
  double ms[MostRuns];
  long peak_kib;
};

double now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One run; false when it could not start or did not exit 0.
bool run_once(Command &command, double &ms, long &rss_kib) {
  for (int i = 0; i < command.count; ++i) {
    if (std::strcmp(command.given[i], RandomMarker) != 0) continue;
    std::snprintf(command.random_text, sizeof command.random_text, "%ld", random());
    command.argv[i] = command.random_text;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  double start = now_ms();
  pid_t child;
  int failed = posix_spawnp(&child, command.argv[0], &actions, nullptr, command.argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) {
    std::fprintf(stderr, "measure: cannot run %s: %s\n", command.argv[0], std::strerror(failed));
    return false;
  }
  int status;
  rusage usage;
  if (wait4(child, &status, 0, &usage) != child) return false;
  ms = now_ms() - start;
  rss_kib = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "measure: %s failed (status %d)\n", command.argv[0], status);
    return false;
  }
  return true;
}

double median(double *values, int n) {
  std::sort(values, values + n);
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv) {
  int runs = argc > 2 ? std::atoi(argv[1]) : 0;
  if (runs < 1 || runs > MostRuns) {
    std::fprintf(stderr, "usage: measure RUNS COMMAND [ARG]... [:: COMMAND [ARG]...]...\n");
    return 2;
  }
  static Command commands[MostCommands];
  int count = 0;
  for (int at = 2; at < argc; ++at) {
    int end = at;
    while (end < argc && std::strcmp(argv[end], Separator) != 0) ++end;
    if (end == at || count == MostCommands) {
      std::fprintf(stderr, "measure: from 1 to %d commands, none empty\n", MostCommands);
      return 2;
    }
    Command &command = commands[count++];
    command.argv = argv + at;
    command.count = end - at;
    command.given = static_cast<char **>(std::malloc(sizeof(char *) * command.count));
    std::copy(command.argv, command.argv + command.count, command.given);
    argv[end] = nullptr;  // ends this command's argv in place of its separator
    at = end;
  }
  srandom(static_cast<unsigned>(now_ms() * 1000) ^ static_cast<unsigned>(getpid()));

  for (int run = -1; run < runs; ++run) {
    for (int i = 0; i < count; ++i) {
      double ms;
      long rss;
      if (!run_once(commands[i], ms, rss)) return 1;
      if (run < 0) continue;
      commands[i].ms[run] = ms;
      commands[i].peak_kib = std::max(commands[i].peak_kib, rss);
    }
  }
  for (int i = 0; i < count; ++i) {
    Command &command = commands[i];
    static double sorted[MostRuns];
    std::copy(command.ms, command.ms + runs, sorted);
    std::printf("%.3f %ld", median(sorted, runs), command.peak_kib);
    for (int run = 0; run < runs; ++run) std::printf(" %.3f", command.ms[run]);
    std::printf("\n");
  }
  return 0;
}
