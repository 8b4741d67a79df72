// SPDX-License-Identifier: MIT
// A module that does its own I/O, which the symbol check must catch.
#include <cstdio>
#include <cstring>

#include "host/host_services.h"

namespace {
int16_t entry(int16_t argc, const char *const *argv) {
  if (argc > 1 && std::strlen(argv[1]) > 0) std::puts(argv[1]);
  return 0;
}
}  // namespace

extern "C" {
PLUGIN_EXPORT struct plugin_header bbs_plugin_header = {
    HOST_CONTRACT_MAJOR, HOST_CONTRACT_MINOR, nullptr, nullptr, {}, nullptr, nullptr, entry,
};
}
