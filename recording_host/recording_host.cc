// SPDX-License-Identifier: MIT
// The recording host's services and its one table.
#include "recording_host/recording_host.h"

#include "host/service_types.h"

namespace recording {

namespace {

// Each service gets its host as an untyped pointer; this turns back the one that run handed to
// bind.
RecordingHost &self(void *host) { return runtime::host_of<RecordingHost>(host); }

const char *kind_name(Event::Kind kind) {
  switch (kind) {
    case Event::Char:
      return "put_char";
    case Event::String:
      return "put_string";
    case Event::Color:
      return "set_color";
    case Event::Key:
      return "wait_key";
    case Event::Label:
      return "report_label";
    case Event::Open:
      return "open_file";
    case Event::Close:
      return "close_file";
  }
  return "?";
}

}  // namespace

void PrintTo(const Event &event, std::ostream *out) {
  *out << kind_name(event.kind) << "(" << event.value;
  // A string event shows its text even when empty, so put_string(0, "") differs from an event
  // without text. Characters print as numbers: 'A' gives put_char(65).
  if (!event.text.empty() || event.kind == Event::String) *out << ", \"" << event.text << "\"";
  *out << ")";
}

RecordingHost::RecordingHost() {
  // Goes first, so that the recorder's own entries below take the place of the runtime's.
  runtime::install_runtime_services(table_);
  install<HOST_OPEN_FILE>(table_, open_file);
  install<HOST_CLOSE_FILE>(table_, close_file);
  install<HOST_PUT_CHAR>(table_, put_char);
  install<HOST_PUT_STRING>(table_, put_string);
  install<HOST_REWIND_FILE>(table_, rewind_file);
  install<HOST_NEXT_RANDOM>(table_, next_random);
  install<HOST_SEED_RANDOM>(table_, seed_random);
  install<HOST_CURRENT_TIME>(table_, current_time);
  install<HOST_REPORT_LABEL>(table_, report_label);
  install<HOST_WAIT_KEY>(table_, wait_key);
  install<HOST_SET_COLOR>(table_, set_color);
}

int RecordingHost::run(const std::vector<std::string> &args) {
  std::vector<const char *> argv;
  for (const std::string &arg : args) argv.push_back(arg.c_str());
  // The closing null is not counted in argc: two arguments give argc 2 and three pointers. The
  // pointers borrow from args, which outlives the call.
  argv.push_back(nullptr);
  return run(static_cast<int16_t>(args.size()), argv.data());
}

int RecordingHost::run(int16_t argc, const char *const *argv) {
  // Binding on every run picks up a directory set since the last one. The cast matters because the
  // services get the pointer untyped, and runtime::open_file reads it as a Runtime.
  plugin_.bind(table_, static_cast<runtime::Runtime *>(this), directory_.c_str());
  return plugin_.enter(argc, argv);
}

std::string RecordingHost::screen() const {
  std::string shown;
  for (const Event &event : events_) {
    // Only the low byte is shown, though the event keeps all 16 bits: 0x141 shows as 'A'.
    if (event.kind == Event::Char) shown += static_cast<char>(event.value);
    if (event.kind == Event::String) shown += event.text;
  }
  return shown;
}

host_file *RecordingHost::open_file(void *host, const char *path, const char *mode) {
  host_file *file = runtime::open_file(host, path, mode);
  // A failed open is recorded too, with value 0, and the path is the plug-in's, before drives and
  // case are resolved.
  self(host).events_.push_back({Event::Open, file != nullptr, path});
  if (file) self(host).open_.insert(file);
  return file;
}

void RecordingHost::close_file(void *host, host_file *file) {
  RecordingHost &recorder = self(host);
  recorder.events_.push_back({Event::Close});
  // A handle not in the set, null included, must not reach the runtime, which would free it a
  // second time or read through it. The Close event stays recorded.
  if (recorder.open_.erase(file) == 0) {
    ++recorder.stray_closes_;
    return;
  }
  runtime::close_file(host, file);
}

void RecordingHost::rewind_file(void *host, host_file *file) {
  if (self(host).on_rewind_) self(host).on_rewind_();
  runtime::rewind_file(host, file);
}

void RecordingHost::put_char(void *host, uint16_t c) {
  self(host).events_.push_back({Event::Char, c});
}

void RecordingHost::put_string(void *host, const char *text) {
  self(host).events_.push_back({Event::String, 0, text});
}

void RecordingHost::set_color(void *host, uint8_t color) {
  self(host).events_.push_back({Event::Color, color});
}

int RecordingHost::wait_key(void *host) {
  self(host).events_.push_back({Event::Key});
  // Answers at once, so a run does not block on a key.
  return ' ';
}

int RecordingHost::report_label(void *host, int number, const char *label) {
  self(host).events_.push_back({Event::Label, number, label});
  return 0;
}

int64_t RecordingHost::current_time(void *host, int64_t *when) {
  // Tests whether a time was fixed, not its value, so a fixed 0 counts.
  if (!self(host).time_) return runtime::current_time(host, when);
  if (when) *when = *self(host).time_;
  return *self(host).time_;
}

void RecordingHost::seed_random(void *host, uint16_t seed) {
  self(host).seeds_.push_back(seed);
  // Still passed on, so that the runtime's generator follows the seed when no number is fixed.
  runtime::seed_random(host, seed);
}

int32_t RecordingHost::next_random(void *host) {
  // A fixed number leaves the runtime's generator where it was.
  return self(host).random_ ? *self(host).random_ : runtime::next_random(host);
}

}  // namespace recording
