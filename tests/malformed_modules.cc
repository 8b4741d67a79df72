// SPDX-License-Identifier: MIT
// Modules that are not what they claim, one per define: a host must refuse
// them or report what they did, never crash.
#include <stdint.h>
#include <unistd.h>

#include "host/host_services.h"

namespace {

// The label as a number, so that a test chooses what the entry returns.
[[maybe_unused]] int16_t label_as_number(int16_t argc, const char *const *argv) {
  if (argc < 2) return 0;
  const char *digits = argv[1];
  bool negative = *digits == '-';
  int16_t value = 0;
  for (digits += negative; *digits >= '0' && *digits <= '9'; ++digits)
    value = static_cast<int16_t>(value * 10 + (*digits - '0'));
  return negative ? static_cast<int16_t>(-value) : value;
}

}  // namespace

extern "C" {

#if defined(CONST_HEADER)
// In read-only memory, where the host's writes would fault.
PLUGIN_EXPORT extern const struct plugin_header bbs_plugin_header;
const struct plugin_header bbs_plugin_header = {
    HOST_CONTRACT_MAJOR, HOST_CONTRACT_MINOR, nullptr, nullptr, {}, nullptr, nullptr,
    label_as_number,
};

#elif defined(SHORT_HEADER)
// The version alone: the host would read and write past it.
PLUGIN_EXPORT uint16_t bbs_plugin_header[2] = {HOST_CONTRACT_MAJOR, HOST_CONTRACT_MINOR};

#else
PLUGIN_EXPORT extern struct plugin_header bbs_plugin_header;

namespace {

// Calls slot 200, which no host of this contract fills.
[[maybe_unused]] int16_t call_empty_slot(int16_t, const char *const *) {
  reinterpret_cast<void (*)(void *)>(bbs_plugin_header.services[200])(bbs_plugin_header.host_data);
  return 0;
}

// Reports its label, says so on standard error, and never returns: a hang-up
// or the deadline's backstop must still end the run.
[[maybe_unused]] int16_t stall_after_label(int16_t argc, const char *const *argv) {
  auto report =
      reinterpret_cast<host_report_label_fn>(bbs_plugin_header.services[HOST_REPORT_LABEL]);
  report(bbs_plugin_header.host_data, 5, argc > 1 ? argv[1] : "STALL");
  static const char Stalled[] = "stalled\n";
  if (write(2, Stalled, sizeof Stalled - 1) < 0) return 1;
  for (;;) sleep(60);
}

// Says goodbye from the terminate hook, which runs after the entry.
void say_goodbye() {
  auto put_string =
      reinterpret_cast<host_put_string_fn>(bbs_plugin_header.services[HOST_PUT_STRING]);
  put_string(bbs_plugin_header.host_data, "goodbye\n");
}

}  // namespace

struct plugin_header bbs_plugin_header = {
    HOST_CONTRACT_MAJOR, HOST_CONTRACT_MINOR, nullptr, nullptr, {}, nullptr, say_goodbye,
#if defined(CALLS_EMPTY_SLOT)
    call_empty_slot,
#elif defined(STALLS_AFTER_LABEL)
    stall_after_label,
#else
    label_as_number,
#endif
};
#endif
}
