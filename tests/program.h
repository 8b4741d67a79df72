// Running a program as a test drives it: with its standard input from a
// string, or on a pseudo-terminal, and always within a time bound.
#ifndef TESTS_PROGRAM_H
#define TESTS_PROGRAM_H

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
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
  std::chrono::milliseconds limit{10000};
};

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

// A program on a pseudo-terminal that the test types into. The test keeps
// the terminal's other side open, so its settings can be read at any time.
class TerminalSession {
 public:
  explicit TerminalSession(const Launch &launch);
  ~TerminalSession();

  // Reads the screen until it holds text; false when the time runs out.
  bool wait_for(const std::string &text, std::chrono::milliseconds limit);
  void type(const std::string &keys);
  void send_signal(int signal);
  // Waits for the program to end and reads what is left of the screen.
  Finished finish(std::chrono::milliseconds limit);

  termios settings() const;
  const termios &settings_at_start() const { return at_start_; }
  const std::string &screen() const { return screen_; }

 private:
  void read_available(std::chrono::milliseconds wait);

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  termios at_start_{};
  std::string screen_;
};

bool same_settings(const termios &a, const termios &b);

}  // namespace testing_support

#endif
