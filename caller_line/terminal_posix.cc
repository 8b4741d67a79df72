// SPDX-License-Identifier: MIT
// The terminal on a POSIX system: termios, and signal handlers that put it
// back. Everything they touch is set before they are installed, and they call
// only async-signal-safe functions.
#include "caller_line/terminal.h"

#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <iterator>

#include "common/ansi.h"

namespace door {

namespace {

// The signals whose default is to end the program, bar those that only a
// fault of the program's own raises and SIGPIPE, which quote-door ignores.
constexpr int EndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                                 SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};

// The terminal in the key wait, for the handlers.
volatile sig_atomic_t InKeyMode = 0;
int TerminalFd = -1;
int ResetFd = -1;
bool KeysOnly = false;
termios Saved;
termios Raw;
void (*LastStep)() = nullptr;

// The terminal that keep_terminal kept.
int KeptFd = -1;
bool KeptKeysOnly = false;
termios Kept;

struct Handler {
  int signal;
  struct sigaction previous;
  bool installed;
};
Handler Handlers[std::size(EndingSignals) + 1];  // and SIGTSTP

[[noreturn]] void end_quietly(int) {
  put_terminal_back();
  if (LastStep) LastStep();
  _exit(0);
}

// Puts the terminal back and ends the program by the same signal, so that
// its parent sees how it ended.
void restore_and_reraise(int signal) {
  if (KeysOnly && signal == SIGHUP) end_quietly(signal);
  put_terminal_back();
  if (InKeyMode && ResetFd >= 0 && signal != SIGHUP) {
    ssize_t ignored = write(ResetFd, AnsiReset, sizeof AnsiReset - 1);
    (void)ignored;
  }
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

// Ctrl-Z: a normal terminal while stopped, single keys again after fg.
void stop_and_resume(int) {
  put_terminal_back();
  struct sigaction stop = {}, self = {};
  stop.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &stop, &self);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);
  // Continued.
  sigaction(SIGTSTP, &self, nullptr);
  if (InKeyMode) tcsetattr(TerminalFd, TCSANOW, &Raw);
}

// Installs handler for signal unless the parent has it ignored.
void install(Handler &slot, int signal, void (*handler)(int)) {
  slot.signal = signal;
  slot.installed = false;
  if (sigaction(signal, nullptr, &slot.previous) != 0 || slot.previous.sa_handler == SIG_IGN)
    return;
  struct sigaction action = {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  slot.installed = sigaction(signal, &action, nullptr) == 0;
}

}  // namespace

void put_terminal_back() {
  if (InKeyMode) tcsetattr(TerminalFd, TCSANOW, &Saved);
}

void keep_terminal(LineHandle handle, bool keys_only) {
  int fd = static_cast<int>(handle);
  if (InKeyMode && fd == TerminalFd)
    Kept = Saved;
  else if (tcgetattr(fd, &Kept) != 0)
    return;
  KeptFd = fd;
  KeptKeysOnly = keys_only;
}

void put_kept_terminal_back(bool at_once) {
  if (KeptFd < 0) return;
  if (!at_once) {
    tcsetattr(KeptFd, KeptKeysOnly ? TCSADRAIN : TCSAFLUSH, &Kept);
    return;
  }
  tcsetattr(KeptFd, TCSANOW, &Kept);
  if (!KeptKeysOnly) tcflush(KeptFd, TCIFLUSH);
}

KeyMode::KeyMode(LineHandle handle, bool keys_only, LineHandle reset) {
  int fd = static_cast<int>(handle);
  if (TerminalFd >= 0 || tcgetattr(fd, &Saved) != 0) return;
  owner_ = true;
  Raw = Saved;
  Raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | (keys_only ? ISIG : 0));
  // A BBS's caller's Enter is a lone CR, not the LF that would pass for its tail.
  if (keys_only) Raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  Raw.c_cc[VMIN] = 1;
  Raw.c_cc[VTIME] = 0;
  TerminalFd = fd;
  ResetFd = static_cast<int>(reset);
  KeysOnly = keys_only;
  size_t i = 0;
  for (int signal : EndingSignals) install(Handlers[i++], signal, restore_and_reraise);
  install(Handlers[i], SIGTSTP, stop_and_resume);
  // The flag first: a signal between the two then finds the terminal to put back.
  InKeyMode = 1;
  if (tcsetattr(fd, TCSANOW, &Raw) != 0) InKeyMode = 0;  // read as it is, a byte at a time
}

KeyMode::~KeyMode() {
  if (!owner_) return;
  // Flushing drops the rest of a key that sends several bytes, such as an
  // arrow, so that it does not reach the shell; what a BBS's caller typed
  // after the key is the BBS's.
  if (InKeyMode) tcsetattr(TerminalFd, KeysOnly ? TCSADRAIN : TCSAFLUSH, &Saved);
  InKeyMode = 0;
  for (Handler &slot : Handlers)
    if (slot.installed) sigaction(slot.signal, &slot.previous, nullptr);
  TerminalFd = -1;
}

// A terminal shows colours by itself.
AnsiColors::AnsiColors(LineHandle) {}
AnsiColors::~AnsiColors() {}

void survive_a_broken_line() { signal(SIGPIPE, SIG_IGN); }

void end_quietly_on_hangup() {
  struct sigaction previous;
  if (sigaction(SIGHUP, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
  struct sigaction action = {};
  action.sa_handler = end_quietly;
  sigfillset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
}

void before_quiet_end(void (*last_step)()) { LastStep = last_step; }

void end_run_at(std::chrono::steady_clock::time_point when) {
  struct sigaction action = {};
  action.sa_handler = end_quietly;
  sigfillset(&action.sa_mask);
  // A signal of its own, so that SIGALRM from outside keeps its meaning.
  sigaction(SIGRTMIN, &action, nullptr);
  sigevent event = {};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGRTMIN;
  timer_t timer;
  if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return;
  auto left =
      std::chrono::duration_cast<std::chrono::nanoseconds>(when - std::chrono::steady_clock::now());
  long long ns = std::max<long long>(left.count(), 1);
  itimerspec at = {};
  at.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
  at.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
  timer_settime(timer, 0, &at, nullptr);
}

}  // namespace door
