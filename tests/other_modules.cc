// SPDX-License-Identifier: MIT
// Modules a host must refuse: one of another contract, and one that is no plug-in.
#include "host/host_services.h"

namespace {
int16_t entry(int16_t, const char *const *) { return 0; }
}  // namespace

#if defined(CONTRACT_MAJOR)
extern "C" {
PLUGIN_EXPORT struct plugin_header bbs_plugin_header = {
    CONTRACT_MAJOR, CONTRACT_MINOR, nullptr, nullptr, {}, nullptr, nullptr, entry,
};
}
#else
extern "C" PLUGIN_EXPORT int16_t not_a_header(int16_t argc, const char *const *argv) {
  return entry(argc, argv);
}
#endif
