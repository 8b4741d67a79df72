// SPDX-License-Identifier: MIT
// The shared helpers of the tests.
#include "tests/test_support.h"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/test_platform.h"

namespace testing_support {

#ifdef QUOTE_TEST_EMULATOR
// Implements the helpers that the tests share: a temporary folder, a builder of expected event
// streams, and readers of what a recording host saw. Each Stream method appends to events and
// returns the same object, so calls chain in the order the plug-in is to send them. Whether an
// emulator is in use is fixed when the tests are built, and the waits scale with it.
bool under_emulator() { return true; }
#else
bool under_emulator() { return false; }
#endif

// Under an emulator scaled(10s) gives 50,000 ms.
int time_factor() { return under_emulator() ? 5 : 1; }

TempDir::TempDir() : path_(make_temp_dir()) {
  if (path_.empty()) ADD_FAILURE() << "cannot make a temporary folder";
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload with an error code does not throw for a file it cannot remove; an exception
  // leaving a destructor would end the whole test program.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string &name, std::string_view content) const {
  std::filesystem::path file = path_ / name;
  // Binary mode keeps Windows from turning "\n" into "\r\n", so the file holds exactly the bytes
  // given.
  std::ofstream out(file, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) ADD_FAILURE() << "cannot write " << file;
  return file.string();
}

Stream &Stream::chars(std::string_view text) {
  // Read as unsigned, so the byte 0xe9 is expected as 233 and not as a negative number.
  for (unsigned char c : text) events.push_back({Event::Char, c});
  return *this;
}

Stream &Stream::string(const std::string &text) {
  events.push_back({Event::String, 0, text});
  return *this;
}

Stream &Stream::color(int color) {
  events.push_back({Event::Color, color});
  return *this;
}

Stream &Stream::key() {
  events.push_back({Event::Key});
  return *this;
}

Stream &Stream::label(int number, const std::string &label) {
  events.push_back({Event::Label, number, label});
  return *this;
}

Stream &Stream::open(const std::string &path, bool opened) {
  // The value field holds 1 for an open that succeeded and 0 for one that failed.
  events.push_back({Event::Open, opened, path});
  return *this;
}

Stream &Stream::close() {
  events.push_back({Event::Close});
  return *this;
}

Stream &Stream::prompt() {
  // The kinds of event matter as much as the text: the first newline and the spaces are single
  // characters, the rest strings, and the key is awaited before the last newline.
  return chars("\n")
      .chars(std::string(31, ' '))
      .color(7)
      .string("[ ")
      .color(4)
      .string("PRESS ANY KEY")
      .color(7)
      .string(" ]")
      .key()
      .string("\n");
}

std::string shown_words(const recording::RecordingHost &host) {
  std::string screen = host.screen();
  // The text returned here equals no real quote, so a run that never reached its prompt fails the
  // comparison.
  if (!screen.ends_with(recording::Prompt)) return "(no prompt)";
  return recording::words_of(
      std::string_view(screen).substr(0, screen.size() - recording::Prompt.size()));
}

std::ptrdiff_t count(const recording::RecordingHost &host, Event::Kind kind) {
  return std::count_if(host.events().begin(), host.events().end(),
                       [&](const Event &event) { return event.kind == kind; });
}

std::ptrdiff_t count(const recording::RecordingHost &host, Event::Kind kind, int value) {
  return std::count_if(host.events().begin(), host.events().end(), [&](const Event &event) {
    return event.kind == kind && event.value == value;
  });
}

}  // namespace testing_support
