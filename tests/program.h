// SPDX-License-Identifier: MIT
// Running a program as a test drives it: with its standard input from a
// string, or with its caller on a socket, and always within a time bound.
// Every limit and wait below is scaled by time_factor() (tests/test_support.h).
// What only POSIX has is in tests/program_posix.h.
#ifndef TESTS_PROGRAM_H
#define TESTS_PROGRAM_H

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct Finished {
  bool timed_out = false;
  int exit_code = -1;  // when it exited
  int signal = 0;      // when a signal ended it; never on Windows
  std::string out;
  std::string err;
};

struct Launch {
  std::vector<std::string> args = {};  // the program first
  std::string input = {};              // its standard input; closed after it
  bool input_from_dev_null = false;
  std::vector<std::string> env = {};  // NAME=VALUE added to the environment, or NAME to unset
  std::string cwd = {};
  bool nonblocking_input = false;  // POSIX: standard input's file has O_NONBLOCK set
  // run_program: a descriptor of the test's handed to the program as number
  // descriptor_at, as a BBS hands down the caller's line. On Windows a handle
  // the program inherits, under the same number: descriptor_at is not used.
  std::intptr_t descriptor = -1;
  int descriptor_at = -1;
  bool without_proc = false;  // POSIX: in a mount namespace of its own, with an empty /proc
  std::chrono::milliseconds limit{10000};
  // POSIX: resource limits set in the child before it runs the program:
  // RLIMIT_FSIZE and RLIMIT_AS, with the value as both soft and hard limit.
  std::vector<std::pair<int, std::uint64_t>> rlimits = {};
};

// Runs a program with pipes for its standard streams and waits for it; one
// that outlives the limit is killed and reported as timed out.
Finished run_program(const Launch &launch);

// A descriptor, or handle, of the test's that can be no caller's line, to
// hand a program as Launch::descriptor: a regular file, a folder, a
// listening socket, a socket never connected. Closed with close_handed.
enum class NotALine { RegularFile, Folder, ListeningSocket, LoneSocket };
std::intptr_t open_not_a_line(NotALine kind, const std::string &file, const std::string &folder);
void close_handed(std::intptr_t handed);
// The number a drop file names a handed descriptor by: descriptor_at on
// POSIX; on Windows the handle's own value.
std::string handed_number(const Launch &launch);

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
  // POSIX: sends the program a signal.
  void send_signal(int signal);
  const std::string &screen() const { return screen_; }

 protected:
  ~Peer();
  // Reaps the program, reads what is left, and gives what it sent as out.
  Finished finish_peer(std::chrono::milliseconds limit);
  // Reads what has come, waiting this long for the first byte.
  void read_available(std::chrono::milliseconds wait);

  // The test's end: a descriptor; on Windows a socket or a pipe's handle.
  std::intptr_t peer_ = -1;
  // The program: its process id; on Windows its process's handle.
  std::intptr_t child_ = -1;
  std::string screen_;
};

// A program whose caller is on a socket, as a BBS hands one to a door, and
// the test holds the other end. The program's end is, on POSIX, descriptor
// number at; on Windows, a handle the program inherits under the number the
// system gave it, which handle() tells. With at 0 the caller is on the
// program's standard input and output instead (with caller_on_stderr, its
// standard error too): on POSIX the socket, on Windows a pipe both ways. What
// was typed before is waiting when the program starts. Its standard output
// and error are read at the end. With bbs_keeps_line the test keeps the
// program's end open too, as the BBS does that takes the caller back after
// the door. With takes_nothing (Windows, at 0) the pipe holds nothing the
// program writes until the test reads, as a terminal whose output is
// stopped; on POSIX that caller is a TerminalSession sent XOFF.
class SocketSession : public Peer {
 public:
  // Makes the caller's line; start() then starts the program on it, so that
  // its drop file can name handle().
  explicit SocketSession(int at, const std::string &typed_before = "",
                         bool caller_on_stderr = false, bool bbs_keeps_line = false,
                         bool takes_nothing = false);
  SocketSession(const Launch &launch, int at, const std::string &typed_before = "",
                bool caller_on_stderr = false, bool bbs_keeps_line = false)
      : SocketSession(at, typed_before, caller_on_stderr, bbs_keeps_line) {
    start(launch);
  }
  ~SocketSession();

  // The number a DOOR32.SYS names for the program's end of the line: at on
  // POSIX, the inherited handle's value on Windows; 0 on the standard streams.
  std::string handle() const;
  void start(const Launch &launch);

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
  int at_;
  bool caller_on_stderr_;
  bool bbs_keeps_line_;
  std::intptr_t line_ = -1;  // the program's end
  std::intptr_t out_ = -1;
  std::intptr_t err_ = -1;
  std::intptr_t bbs_ = -1;
};

}  // namespace testing_support

#endif
