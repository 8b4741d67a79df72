// SPDX-License-Identifier: MIT
// A module whose header's entry points at data, not code: a host that called
// it would run bytes that are no program. Windows's loader must refuse it,
// as it cannot tell a header's size from its export.
#include <stdint.h>

#include "host/host_services.h"

namespace {
uint8_t not_code[64] = {0xcc};
}  // namespace

extern "C" {
PLUGIN_EXPORT struct plugin_header bbs_plugin_header = {
    HOST_CONTRACT_MAJOR,
    HOST_CONTRACT_MINOR,
    nullptr,
    nullptr,
    {},
    nullptr,
    nullptr,
    reinterpret_cast<int16_t (*)(int16_t, const char *const *)>(not_code),
};
}
