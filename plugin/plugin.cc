// SPDX-License-Identifier: MIT
// The module's one exported symbol: its header, with the entry the host calls.
#include "host/host_calls.h"
#include "plugin/run.h"

namespace {

// This plug-in registers no start-up or exit routines.
void initialise() {}
void terminate() {}

int16_t entry(int16_t argc, const char *const *argv) {
  run(argc, argv);
  return 0;
}

}  // namespace

extern "C" {
PLUGIN_EXPORT struct plugin_header bbs_plugin_header = {
    HOST_CONTRACT_MAJOR, HOST_CONTRACT_MINOR, nullptr, nullptr, {}, initialise, terminate, entry,
};
}
