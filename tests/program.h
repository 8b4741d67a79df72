// SPDX-License-Identifier: MIT
// Running a program as a test drives it: with its standard input from a
// string, or on a pseudo-terminal, and always within a time bound. Every
// limit and wait below is scaled by time_factor() (tests/test_support.h).
#ifndef TESTS_PROGRAM_H
#define TESTS_PROGRAM_H

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

struct Finished {
  bool timed_out = false;
  int exit_code = -1;  // when it exited
  int signal = 0;      // when a signal ended it
  std::string out;
  std::string err;
};

struct Launch {
  std::vector<std::string> args = {};  // the program first
  std::string input = {};              // its standard input; closed after it
  bool input_from_dev_null = false;
  std::vector<std::string> env = {};  // NAME=VALUE added to the environment, or NAME to unset
  std::string cwd = {};
  bool nonblocking_input = false;  // standard input's file has O_NONBLOCK set
  // run_program: a descriptor of the test's handed to the program as number
  // descriptor_at, as a BBS hands down the caller's line.
  int descriptor = -1;
  int descriptor_at = -1;
  bool without_proc = false;       // in a mount namespace of its own, with an empty /proc
  std::chrono::milliseconds limit{10000};
  // Resource limits set in the child before it runs the program: RLIMIT_FSIZE
  // and RLIMIT_AS, with the value as both soft and hard limit.
  std::vector<std::pair<int, rlim_t>> rlimits = {};
};

// Whether a program can be run without_proc here; false with the reason when
// the system gives this user no mount namespace.
bool can_run_without_proc(std::string &why);

// Runs a program with pipes for its standard streams and waits for it; one
// that outlives the limit is killed and reported as timed out.
Finished run_program(const Launch &launch);

// Starts a program without waiting for it, its standard input from /dev/null
// (Launch::input and Launch::limit are not used) and its standard output and
// error written to files, so that many can run at once without the test
// draining their pipes. Gives -1 when the system can start no more.
pid_t start_program(const Launch &launch, const std::string &out_file, const std::string &err_file);
// Waits for a started program; one still running at the deadline is killed
// and reported as timed out. Its output is in its files.
Finished wait_program(pid_t child, std::chrono::steady_clock::time_point deadline);

// The test's end of a program's caller: what the program sent, and keys typed to it.
class Peer {
 public:
  Peer() = default;
  Peer(const Peer &) = delete;
  Peer &operator=(const Peer &) = delete;

  // Reads what was sent until it holds text from position from on; false when
  // the time runs out.
  bool wait_for(const std::string &text, std::chrono::milliseconds limit, size_t from = 0);
  // Reads what was sent for this long, or until the program closes its end.
  void read_for(std::chrono::milliseconds limit);
  void type(const std::string &keys);
  // True while the program runs.
  bool running() const;
  void send_signal(int signal);
  const std::string &screen() const { return screen_; }

 protected:
  ~Peer();
  // Reaps the program, reads what is left, and gives what it sent as out.
  Finished finish_peer(std::chrono::milliseconds limit);
  void read_available(std::chrono::milliseconds wait);

  int peer_ = -1;
  pid_t child_ = -1;
  std::string screen_;
};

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

// A program whose caller is on a socket, as a BBS hands one to a door: the
// program's end is descriptor number at (with at 0, its standard input and
// output; with caller_on_stderr, its standard error too), and the test holds
// the other. What was typed before is waiting on the socket when the program
// starts. Its standard output and error are read at the end. With
// bbs_keeps_line the test keeps the program's end open too, as the BBS does
// that takes the caller back after the door.
class SocketSession : public Peer {
 public:
  SocketSession(const Launch &launch, int at, const std::string &typed_before = "",
                bool caller_on_stderr = false, bool bbs_keeps_line = false);
  ~SocketSession();

  // With bbs_keeps_line, after the program has ended: what the BBS reads
  // next on the caller's line, waiting this long for more.
  std::string bbs_reads(std::chrono::milliseconds wait);

  // Closes the test's end, as a caller who hangs up.
  void hang_up();
  // Waits for the program to end; out is what it sent on the socket, err its
  // standard error, and its standard output, which should stay empty, in
  // stdout.
  Finished finish(std::chrono::milliseconds limit, std::string *stdout_text = nullptr);

 private:
  int out_ = -1;
  int err_ = -1;
  int bbs_ = -1;
};

bool same_settings(const termios &a, const termios &b);

}  // namespace testing_support

#endif
