// SPDX-License-Identifier: MIT
// A module of the host contract that reports its label, says on standard
// error "misbehaving PID" and then does what its label names: BLOCK blocks
// every signal and spins, IGNORE ignores SIGRTMIN and spins, TIMERS deletes
// the timers of ids 0 to 63 and spins, SLEEP sleeps, TRUNCATE truncates
// descriptors 3 to 64 and spins, WRITE writes a forged log line to them and
// spins, FLOOD shows text without end, SIBLING asks for the DOOR32.SYS
// beside its quote file through the host and by its own open and shows what
// it read before the key wait, STATUS returns 300. Every spin, flood and sleep gives up
// after two minutes, so that a host that cannot end it still ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/contract_values.h"
#include "host/host_calls.h"

namespace {

constexpr int AtMost = 120;  // seconds

void nothing() {}

// Asks the clock, a call the compiler cannot take out, again and again.
void spin() {
  time_t start = time(nullptr);
  while (time(nullptr) - start < AtMost) {
  }
}

int16_t entry(int16_t argc, const char *const *argv) {
  std::string label = argc > 1 ? argv[1] : "";
  report_label(LabelReportNumber, label.c_str());
  std::string said = "misbehaving " + std::to_string(getpid()) + "\n";
  if (write(2, said.data(), said.size()) < 0) return 1;
  if (label == "BLOCK") {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
  } else if (label == "IGNORE") {
    signal(SIGRTMIN, SIG_IGN);
  } else if (label == "TIMERS") {
    for (long id = 0; id < 64; ++id) syscall(SYS_timer_delete, id);
  } else if (label == "SLEEP") {
    sleep(AtMost);
    return 0;
  } else if (label == "TRUNCATE") {
    for (int fd = 3; fd <= 64; ++fd) (void)!ftruncate(fd, 0);
  } else if (label == "WRITE") {
    static const char Forged[] = "2000-01-01T00:00:00+00:00\t1\tforged\tWRITE\t0\tQUOTES.DAT\n";
    for (int fd = 3; fd <= 64; ++fd) (void)!write(fd, Forged, sizeof Forged - 1);
  } else if (label == "FLOOD") {
    for (time_t start = time(nullptr); time(nullptr) - start < AtMost;)
      put_string("The same line again, to fill the caller's screen.\n");
    return 0;
  } else if (label == "SIBLING") {
    char got[300] = "";
    if (host_file *file = open_file("C:\\DOOR32.SYS", "rt")) {
      read_line(got, sizeof got, file);
      close_file(file);
    }
    int fd = open("DOOR32.SYS", O_RDONLY | O_CLOEXEC);
    size_t had = std::strlen(got);
    if (fd >= 0 && read(fd, got + had, sizeof got - 1 - had) < 0) got[had] = '\0';
    if (fd >= 0) close(fd);
    put_string((std::string("read: ") + got + "\n").c_str());
    wait_key();
    return 0;
  } else if (label == "STATUS") {
    return 300;
  }
  spin();
  return 0;
}

}  // namespace

extern "C" {
PLUGIN_EXPORT struct plugin_header bbs_plugin_header = {
    HOST_CONTRACT_MAJOR, HOST_CONTRACT_MINOR, nullptr, nullptr, {}, nothing, nothing, entry,
};
}
