// SPDX-License-Identifier: MIT
// What the tests share: a temporary folder for quote files, the expected
// event streams, and a reading of the quote a run showed.
#ifndef TESTS_TEST_SUPPORT_H
#define TESTS_TEST_SUPPORT_H

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "recording_host/recording_host.h"
#include "recording_host/shown.h"

namespace testing_support {

using recording::Event;

// Whether the tests, and the programs they start, run under an emulator (a
// cross build's CMAKE_CROSSCOMPILING_EMULATOR: qemu-user, or wine). qemu-user
// refuses a program's seccomp filter, prints a line of its own on the
// terminal for a signal that ends the program, and runs everything slower.
bool under_emulator();
// How many times longer a test waits for a program under an emulator.
int time_factor();
// A wait for a program, scaled by the time factor.
template <typename Rep, typename Period>
std::chrono::milliseconds scaled(std::chrono::duration<Rep, Period> wait) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(wait) * time_factor();
}

// A folder that lives as long as the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path &path() const { return path_; }
  // Writes a file into the folder and returns its full path.
  std::string write(const std::string &name, std::string_view content) const;

 private:
  std::filesystem::path path_;
};

// An expected stream of events, written in the order the plug-in sends them.
struct Stream {
  std::vector<Event> events;

  Stream &chars(std::string_view text);  // one put_char per character
  Stream &string(const std::string &text);
  Stream &color(int color);
  Stream &key();
  Stream &label(int number, const std::string &label);
  Stream &open(const std::string &path, bool opened);
  Stream &close();
  // The closing prompt: a newline, 31 spaces, the prompt, the key, a newline.
  Stream &prompt();
};

// The words of the quote a run showed, joined by single spaces: the screen
// before the prompt, with its line breaks and indents taken out.
std::string shown_words(const recording::RecordingHost &host);

// The number of events of one kind, and of one kind and value.
std::ptrdiff_t count(const recording::RecordingHost &host, Event::Kind kind);
std::ptrdiff_t count(const recording::RecordingHost &host, Event::Kind kind, int value);

}  // namespace testing_support

#endif
