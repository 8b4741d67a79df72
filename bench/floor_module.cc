// SPDX-License-Identifier: MIT
// The floor of the plug-in's way of reading, for the benchmark: a module of
// the same contract that reads its quote file as the plug-in does, every line
// through the host's read_line into a 300-byte buffer, once to the end and
// then again up to a line picked by the host's next_random, and does nothing
// else: no look at a line, no quote, no screen. quote-door runs it with
// --plugin; what the plug-in takes beyond it is the plug-in's own work.
#include "host/host_calls.h"

namespace {

void nothing() {}

int16_t entry(int16_t argc, const char *const *argv) {
  if (argc < 3) return 1;
  host_file *file = open_file(argv[2], "rt");
  if (!file) return 1;
  alignas(64) char line[300];  // as the plug-in's
  LineSource lines(file);
  long long count = 0;
  while (lines.read_line(line, sizeof line)) ++count;
  if (count != 0) {
    rewind_file(file);
    long long picked = next_random() % count;
    for (long long at = 0; at <= picked && lines.read_line(line, sizeof line); ++at) {
    }
  }
  close_file(file);
  return 0;
}

}  // namespace

extern "C" {
PLUGIN_EXPORT struct plugin_header bbs_plugin_header = {
    HOST_CONTRACT_MAJOR, HOST_CONTRACT_MINOR, nullptr, nullptr, {}, nothing, nothing, entry,
};
}
