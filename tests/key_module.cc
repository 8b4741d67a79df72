// SPDX-License-Identifier: MIT
// A module of the host contract that shows a prompt and returns the key that
// ended the wait (0 when the time was up or the caller gone), so that a test
// sees which byte was the key. With the label SLOW it first spins on the
// clock service for a second, as a slow quote file would hold a run.
#include "host/host_calls.h"

namespace {

void nothing() {}

bool same(const char *a, const char *b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

int16_t entry(int16_t argc, const char *const *argv) {
  if (argc > 1 && same(argv[1], "SLOW")) {
    // Two changes of the clock's second: at least one whole second.
    int64_t start = current_time(nullptr);
    int64_t changes = 0;
    for (int64_t last = start, now; changes < 2; last = now)
      if ((now = current_time(nullptr)) != last) ++changes;
  }
  put_string("[ PRESS ANY KEY ]");
  int key = wait_key();
  return static_cast<int16_t>(key < 0 ? 0 : key);
}

}  // namespace

extern "C" {
PLUGIN_EXPORT struct plugin_header bbs_plugin_header = {
    HOST_CONTRACT_MAJOR, HOST_CONTRACT_MINOR, nullptr, nullptr, {}, nothing, nothing, entry,
};
}
