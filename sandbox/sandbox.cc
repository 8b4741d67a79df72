// SPDX-License-Identifier: MIT
// The sandbox's layers in their order: no new privileges first, which both
// others need; the system call filter; then Landlock, which the filter lets
// through and which can only narrow what a process may do.
#include "sandbox/sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sandbox/landlock.h"
#include "sandbox/syscall_filter.h"
#include "sandbox/trial_report.h"

namespace sandbox {

Layers confine(const Places &places) {
  Layers layers;
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    layers.no_new_privs = std::string("refused: ") + std::strerror(errno);
    layers.landlock = layers.seccomp = "off without no_new_privs";
    return layers;
  }
  layers.no_new_privs = "on";
  bool refused = false;
  layers.seccomp = restrict_system_calls(places.own_socket, !places.writable.empty(), refused);
  // A kernel with seccomp that turns a sound filter down is an emulator's:
  // qemu-user refuses a guest's filter, and Landlock would confine the
  // emulator itself, which reads the files of the guest's program.
  if (refused && prctl(PR_GET_SECCOMP, 0, 0, 0, 0) >= 0) {
    layers.landlock = "off: the system call filter was refused, as under qemu-user";
    return layers;
  }
  layers.landlock = restrict_file_system(places);
  return layers;
}

std::string trial_report(pid_t child, int report, std::chrono::seconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  std::string text;
  bool ended = false;
  for (;;) {
    // Rounded up, so that the wait never ends before the limit.
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd ready = {report, POLLIN, 0};
    int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    char buffer[512];
    ssize_t got = read(report, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended = true;
      break;
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  close(report);
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended)
    return "sandbox: unknown: its trial in a child process gave no answer within " +
           std::to_string(limit.count()) + " s, and was ended\n";
  if (text.empty()) return "sandbox: the trial ended before it could report\n";
  return text;
}

std::string describe() {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0)
    return std::string("sandbox: cannot be tried: ") + std::strerror(errno);
  pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return std::string("sandbox: cannot be tried: ") + std::strerror(errno);
  }
  if (child == 0) {
    close(report[0]);
    Layers layers = confine({});
    std::string text = "sandbox: no_new_privs " + layers.no_new_privs + "; Landlock " +
                       layers.landlock + "; seccomp " + layers.seccomp + "\n";
    _exit(write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  close(report[1]);
  // An emulator may take a trial's filter for ever; --version does not wait that long.
  return trial_report(child, report[0], TrialLimit);
}

}  // namespace sandbox
