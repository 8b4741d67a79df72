// SPDX-License-Identifier: MIT
// A host for tests. It loads a plug-in module as a real host does, serves it
// the shared runtime, and records in order every call that faces the caller
// and every file opened and closed. A test may fix the clock and the random
// numbers.
#ifndef RECORDING_HOST_RECORDING_HOST_H
#define RECORDING_HOST_RECORDING_HOST_H

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "runtime/plugin_loader.h"
#include "runtime/runtime.h"

namespace recording {

struct Event {
  enum Kind { Char, String, Color, Key, Label, Open, Close };
  Kind kind;
  int value = 0;          // the character, colour or label number; for Open, 1 when it opened
  std::string text = {};  // the string, label or path

  bool operator==(const Event &) const = default;
};

void PrintTo(const Event &event, std::ostream *out);

class RecordingHost : public runtime::Runtime {
 public:
  RecordingHost();

  // Loads the module at path, or takes a header linked into the program.
  bool load(const std::string &path, std::string &error) { return plugin_.load(path, error); }
  bool adopt(plugin_header *header, std::string &error) { return plugin_.adopt(header, error); }

  // The host directory published to the plug-in.
  void set_directory(std::string directory) { directory_ = std::move(directory); }
  // What current_time and next_random return from now on.
  void fix_time(int64_t time) { time_ = time; }
  void fix_random(int32_t value) { random_ = value; }
  // Runs before every rewind_file, as something else might change the file then.
  void on_rewind(std::function<void()> action) { on_rewind_ = std::move(action); }

  // Calls the entry with args as argv, argc being their number.
  int run(const std::vector<std::string> &args);
  // Calls the entry with argc and argv as given.
  int run(int16_t argc, const char *const *argv);

  // Forgets what was recorded so far.
  void clear() {
    events_.clear();
    seeds_.clear();
  }

  const host_service *table() const { return table_; }
  const std::vector<Event> &events() const { return events_; }
  // The text the caller saw, without its colours.
  std::string screen() const;
  // Every seed given to seed_random, in order.
  const std::vector<uint16_t> &seeds() const { return seeds_; }
  // Files opened and not closed, and closes of handles that were not open.
  size_t open_files() const { return open_.size(); }
  int stray_closes() const { return stray_closes_; }

 private:
  static host_file *open_file(void *host, const char *path, const char *mode);
  static void close_file(void *host, host_file *file);
  static void rewind_file(void *host, host_file *file);
  static void put_char(void *host, uint16_t c);
  static void put_string(void *host, const char *text);
  static void set_color(void *host, uint8_t color);
  static int wait_key(void *host);
  static int report_label(void *host, int number, const char *label);
  static int64_t current_time(void *host, int64_t *when);
  static void seed_random(void *host, uint16_t seed);
  static int32_t next_random(void *host);

  host_service table_[HOST_SERVICE_COUNT];
  std::string directory_;
  std::optional<int64_t> time_;
  std::optional<int32_t> random_;
  std::function<void()> on_rewind_;
  std::vector<Event> events_;
  std::vector<uint16_t> seeds_;
  std::set<host_file *> open_;
  int stray_closes_ = 0;
  // Last, so that the module's terminate hook runs while the rest is still there.
  runtime::Plugin plugin_;
};

}  // namespace recording

#endif
