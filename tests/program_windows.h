// SPDX-License-Identifier: MIT
// Running a program as a test drives it, where only Windows can: on the
// test's own console, into whose input the test types.
#ifndef TESTS_PROGRAM_WINDOWS_H
#define TESTS_PROGRAM_WINDOWS_H

#include <chrono>
#include <cstdint>
#include <string>

#include "tests/program.h"

namespace testing_support {

// Whether the test has a console (wine gives one under a pseudo-terminal);
// false with the reason when not.
bool has_console(std::string &why);

// A program on the test's console: its standard input and output are the
// console's, its standard error a pipe. Keys are typed into the console's
// input, which the program shares with the test.
class ConsoleSession {
 public:
  explicit ConsoleSession(const Launch &launch);
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession &) = delete;
  ConsoleSession &operator=(const ConsoleSession &) = delete;

  // What the console shows from the row its cursor was on at the start.
  std::string screen() const;
  // The console's input mode now.
  unsigned long input_mode() const;
  // Waits until the console's input mode is other than it was at the start,
  // as a program that waits for single keys sets it; false when the time runs out.
  bool wait_for_key_mode(std::chrono::milliseconds limit) const;
  // Waits until the console shows text below where its cursor was at the
  // start; false when the time runs out.
  bool wait_for(const std::string &text, std::chrono::milliseconds limit) const;
  // Types each character as a key pressed and let go.
  void type(const std::string &keys);
  bool running() const;
  // Waits for the program to end; err is its standard error.
  Finished finish(std::chrono::milliseconds limit);

  unsigned long input_mode_at_start() const { return at_start_; }

 private:
  std::intptr_t input_ = -1;
  std::intptr_t output_ = -1;
  std::intptr_t err_ = -1;
  std::intptr_t child_ = -1;
  unsigned long at_start_ = 0;
  short first_row_ = 0;
  std::string why_not_started_;
};

}  // namespace testing_support

#endif
