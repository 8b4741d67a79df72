// SPDX-License-Identifier: MIT
// The supervisor and its child on a POSIX system: a socket pair of fixed-size
// reports between them, a pidfd and a signalfd, one poll, and no handler.
#include "door/supervisor.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>

#include "bbs_files/run_log.h"
#include "caller_line/terminal.h"
#include "common/diagnostics.h"

namespace door {

namespace {

using namespace std::chrono_literals;

// How long the child has for its orderly end, after the deadline that it
// keeps too, or after a SIGTERM or SIGHUP passed on to it; then SIGKILL.
constexpr auto Grace = 1s;

// What the child tells, one report per packet.
enum class Kind : uint8_t { Labelled = 1, Opened, Shown };
struct Report {
  Kind kind;
  uint8_t unused[3];
  uint32_t among;  // Shown: the quotes the caller's order chose among; 0 for none
  int64_t value;   // the quote file's index, or the quote's number; -1 for none
};

// The child draws its quote as a value of 0 to 2^31 - 1 modulo the file's
// count, so a number it can claim is below 2^31.
constexpr int64_t QuoteBound = INT32_MAX;

class ChildLink : public SupervisorLink {
 public:
  explicit ChildLink(int channel) : channel_(channel) {}
  ~ChildLink() override { close(channel_); }

  void labelled() override { send_report(Kind::Labelled, 0); }
  void opened(size_t index) override { send_report(Kind::Opened, static_cast<int64_t>(index)); }
  // A supervisor that has gone sends nothing back, and the run goes on.
  void shown(std::optional<long long> quote, uint32_t remembered_among) override {
    if (shown_ || !send_report(Kind::Shown, quote.value_or(-1), remembered_among)) return;
    shown_ = true;
    char acknowledged;
    while (recv(channel_, &acknowledged, 1, 0) < 0 && errno == EINTR) {
    }
  }

 private:
  bool send_report(Kind kind, int64_t value, uint32_t among = 0) {
    Report report = {kind, {}, among, value};
    return send(channel_, &report, sizeof report, MSG_NOSIGNAL) == sizeof report;
  }

  int channel_;
  bool shown_ = false;
};

// Closes every descriptor but those in keep.
void close_all_but(std::vector<int> keep) {
  std::sort(keep.begin(), keep.end());
  unsigned from = 0;
  for (int fd : keep) {
    if (fd < 0 || static_cast<unsigned>(fd) < from) continue;
    if (static_cast<unsigned>(fd) > from) close_range(from, static_cast<unsigned>(fd) - 1, 0);
    from = static_cast<unsigned>(fd) + 1;
  }
  if (close_range(from, UINT_MAX, 0) == 0 || errno != ENOSYS) return;
  // A kernel before 5.9: one at a time, up to the limit of descriptors.
  rlimit limit = {};
  rlim_t last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                    ? std::min<rlim_t>(limit.rlim_cur, 1 << 20)
                    : 1 << 16;
  for (rlim_t fd = 0; fd < last; ++fd)
    if (!std::binary_search(keep.begin(), keep.end(), static_cast<int>(fd)))
      close(static_cast<int>(fd));
}

// Ends the program as the child ended, by the same signal; a core, if any,
// is the child's.
[[noreturn]] void end_by(int signal) {
  rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);
}

class Supervisor {
 public:
  Supervisor(const Supervision &run, pid_t child, int channel)
      : run_(run), child_(child), channel_(channel) {
    log_.start(run.log, run.node, run.user);
  }

  [[noreturn]] void run(const sigset_t &passed_on) {
    // Ctrl-C and Ctrl-\ are the child's to take; Ctrl-Z stops both.
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    if (signal(SIGTSTP, SIG_DFL) == SIG_IGN) signal(SIGTSTP, SIG_IGN);  // as the parent has it
    signal(SIGPIPE, SIG_IGN);
    // By its number: some C libraries' headers of pidfd_open are C's alone.
    // A kernel before 5.3 has none, and SIGCHLD then tells alone.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child_, 0));
    int signals = signalfd(-1, &passed_on, SFD_CLOEXEC);
    while (!reaped_) {
      pollfd watched[] = {{channel_, POLLIN, 0}, {pidfd, POLLIN, 0}, {signals, POLLIN, 0}};
      int ready = poll(watched, std::size(watched), wait_ms());
      if (ready < 0 && errno != EINTR) {
        kill_child();
        reap(0);
        continue;
      }
      if (ready <= 0) {
        at_timeout();
        continue;
      }
      if (watched[0].revents) take_report();
      if (watched[2].revents & POLLIN) take_signal(signals);
      reap(WNOHANG);
    }
    // What the child told before it ended counts; nothing blocks now.
    for (int left = 0; channel_ >= 0 && left < 64; ++left) take_report();
    std::string error;
    if (!log_.write(std::nullopt, error)) diagnose(error);
    bool ended_by_signal = WIFSIGNALED(status_);
    put_kept_terminal_back(ended_by_signal);
    if (!ended_by_signal) _exit(WEXITSTATUS(status_));
    if (killed_at_deadline_) _exit(0);
    int signal = killed_after_ ? killed_after_ : WTERMSIG(status_);
    if (signal == SIGHUP && run_.door) _exit(0);
    end_by(signal);
  }

 private:
  // Till the next kill is due, or for ever.
  int wait_ms() const {
    std::optional<Clock::time_point> due = next_kill();
    if (!due) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
  }

  std::optional<Clock::time_point> next_kill() const {
    if (killed_) return std::nullopt;
    std::optional<Clock::time_point> due;
    if (run_.deadline) due = *run_.deadline + Grace;
    if (passed_at_ && (!due || *passed_at_ + Grace < *due)) due = *passed_at_ + Grace;
    return due;
  }

  void at_timeout() {
    std::optional<Clock::time_point> due = next_kill();
    if (!due || Clock::now() < *due) return;
    killed_at_deadline_ = run_.deadline && Clock::now() >= *run_.deadline + Grace;
    if (!killed_at_deadline_) killed_after_ = passed_;
    kill_child();
  }

  void kill_child() {
    killed_ = true;
    kill(child_, SIGKILL);
  }

  void take_signal(int signals) {
    signalfd_siginfo info;
    if (read(signals, &info, sizeof info) != sizeof info) return;
    int signal = static_cast<int>(info.ssi_signo);
    if (signal == SIGCHLD || passed_at_) return;
    passed_ = signal;
    passed_at_ = Clock::now();
    kill(child_, signal);
  }

  void reap(int flags) {
    pid_t done;
    while ((done = waitpid(child_, &status_, flags)) < 0 && errno == EINTR) {
    }
    reaped_ = done == child_;
  }

  // One report, checked; a packet of any other size, or the end, closes the
  // channel, and what was told before stands.
  void take_report() {
    Report report;
    ssize_t got = recv(channel_, &report, sizeof report, MSG_DONTWAIT | MSG_TRUNC);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got != sizeof report) return stop_listening();
    switch (report.kind) {
      case Kind::Labelled:
        return log_.labelled(run_.label);
      case Kind::Opened:
        return log_.opened(report.value >= 0 &&
                                   static_cast<uint64_t>(report.value) < run_.files.size()
                               ? run_.files[static_cast<size_t>(report.value)]
                               : "");
      case Kind::Shown: {
        std::optional<long long> quote;
        if (report.value >= 0 && report.value < QuoteBound) quote = report.value;
        std::string error;
        if (!log_.write(quote, error)) diagnose(error);
        // The record holds whatever the child tells: at worst the caller
        // sees a repeat, never another file.
        if (quote && report.among > 0 && run_.caller && !run_.caller->advance(report.among, error))
          diagnose(error);
        char acknowledged = 1;
        send(channel_, &acknowledged, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        // The one line is written: nothing the child tells matters now.
        return stop_listening();
      }
    }
    stop_listening();
  }

  void stop_listening() {
    if (channel_ >= 0) close(channel_);
    channel_ = -1;
  }

  const Supervision &run_;
  pid_t child_;
  int channel_;
  RunLog log_;
  int status_ = 0;
  bool reaped_ = false;
  bool killed_ = false;
  bool killed_at_deadline_ = false;
  int passed_ = 0;        // SIGTERM or SIGHUP, passed on to the child
  int killed_after_ = 0;  // the child was killed when it had not ended by that signal
  std::optional<Clock::time_point> passed_at_;
};

}  // namespace

bool supervised(bool confined, bool door, bool deadline, bool log) {
  return confined && (door || deadline || log);
}

std::unique_ptr<SupervisorLink> supervise(const Supervision &run, std::string &error) {
  keep_terminal(run.line_in, run.door);
  int channel[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel) != 0) {
    error = std::string("cannot make the run's channel to its supervisor: ") + std::strerror(errno);
    return nullptr;
  }
  // Blocked from before the fork, so that none is lost: the supervisor reads
  // them from its signalfd, the child unblocks them.
  sigset_t passed_on, before;
  sigemptyset(&passed_on);
  for (int signal : {SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&passed_on, signal);
  sigprocmask(SIG_BLOCK, &passed_on, &before);
  pid_t supervisor = getpid();
  pid_t child = fork();
  if (child < 0) {
    error = std::string("cannot start the run's process: ") + std::strerror(errno);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    close(channel[0]);
    close(channel[1]);
    return nullptr;
  }
  if (child > 0) {
    close(channel[1]);
    Supervisor(run, child, channel[0]).run(passed_on);
  }
  // The child dies with its supervisor, even one that died before this.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != supervisor) raise(SIGKILL);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close(channel[0]);
  std::vector<int> keep = run.keep;
  keep.insert(keep.end(),
              {0, 1, 2, static_cast<int>(run.line_in), static_cast<int>(run.line_out), channel[1]});
  close_all_but(keep);
  return std::make_unique<ChildLink>(channel[1]);
}

}  // namespace door
