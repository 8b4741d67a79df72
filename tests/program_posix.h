// SPDX-License-Identifier: MIT
// Running a program as a test drives it, where only POSIX can: on a
// pseudo-terminal, many at once, or without /proc.
#ifndef TESTS_PROGRAM_POSIX_H
#define TESTS_PROGRAM_POSIX_H

#include <sys/resource.h>  // the RLIMIT_ names of Launch::rlimits
#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/program.h"

namespace testing_support {

// Whether a program can be run without_proc here; false with the reason when
// the system gives this user no mount namespace.
bool can_run_without_proc(std::string &why);

// Starts a program without waiting for it, its standard input from /dev/null
// (Launch::input and Launch::limit are not used) and its standard output and
// error written to files, so that many can run at once without the test
// draining their pipes. Gives -1 when the system can start no more.
pid_t start_program(const Launch &launch, const std::string &out_file, const std::string &err_file);
// Waits for a started program; one still running at the deadline is killed
// and reported as timed out. Its output is in its files.
Finished wait_program(pid_t child, std::chrono::steady_clock::time_point deadline);

// A program on a pseudo-terminal that the test types into. The test keeps
// the terminal's other side open, so its settings can be read at any time.
// Relayed, the test is a caller on a socket, and a thread copies between that
// socket and the terminal, as a BBS that runs its doors on a pty does.
class TerminalSession : public Peer {
 public:
  explicit TerminalSession(const Launch &launch, bool relayed = false);
  ~TerminalSession();

  // Waits for the program to end and reads what is left of the screen.
  Finished finish(std::chrono::milliseconds limit) { return finish_peer(limit); }
  // After the program has ended: what was typed and is still waiting on the
  // terminal for whoever reads it next.
  std::string bbs_reads(std::chrono::milliseconds wait);

  termios settings() const;
  const termios &settings_at_start() const { return at_start_; }

 private:
  void relay(int master, int caller_side);

  int slave_ = -1;
  termios at_start_{};
  int master_ = -1;       // relayed: the terminal's side that the thread copies to
  int caller_side_ = -1;  // and the socket's side it copies from
  std::atomic<bool> stop_relay_{false};
  std::thread relay_;
};

bool same_settings(const termios &a, const termios &b);

}  // namespace testing_support

#endif
