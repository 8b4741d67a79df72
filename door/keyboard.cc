// The key wait: a terminal in non-canonical mode for one read, restored
// after it and by the signals that end the program.
#include "door/keyboard.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <iterator>

namespace door {

namespace {

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal as it was, for the signal handler.
int SavedFd = -1;
termios Saved;
struct sigaction Previous[std::size(EndingSignals)];

// Puts the terminal back and ends the program by the same signal, so that
// its parent sees how it ended.
void restore_and_reraise(int signal) {
  tcsetattr(SavedFd, TCSANOW, &Saved);
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

void restore_handlers(size_t count) {
  for (size_t i = 0; i < count; ++i) sigaction(EndingSignals[i], &Previous[i], nullptr);
}

}  // namespace

// A terminal whose settings cannot be changed is read as it is, a byte at a time.
KeyWait::KeyWait(int fd) : fd_(fd), terminal_(tcgetattr(fd, &Saved) == 0) {
  if (!terminal_) return;
  SavedFd = fd;
  struct sigaction restore = {};
  restore.sa_handler = restore_and_reraise;
  sigemptyset(&restore.sa_mask);
  size_t installed = 0;
  while (installed < std::size(EndingSignals) &&
         sigaction(EndingSignals[installed], &restore, &Previous[installed]) == 0)
    ++installed;

  termios raw = Saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (installed < std::size(EndingSignals) || tcsetattr(fd, TCSANOW, &raw) != 0) {
    restore_handlers(installed);
    terminal_ = false;
  }
}

KeyWait::~KeyWait() {
  if (!terminal_) return;
  // Flushing drops the rest of a key that sends several bytes, such as an
  // arrow, so that it does not reach the shell.
  tcsetattr(fd_, TCSAFLUSH, &Saved);
  restore_handlers(std::size(EndingSignals));
}

int KeyWait::read_key() {
  unsigned char key;
  ssize_t got;
  do {
    got = read(fd_, &key, 1);
  } while (got < 0 && errno == EINTR);
  return got == 1 ? key : -1;
}

}  // namespace door
