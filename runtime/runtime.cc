// SPDX-License-Identifier: MIT
// The shared runtime services of the hosts, and the one place that installs them.
#include "runtime/runtime.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "host/service_types.h"
#include "runtime/system.h"

namespace runtime {

namespace {

// Fills a host's service table in two passes, first with fallbacks that end the program, then with
// the shared services over them, and implements the clock, random number and string services. The
// fallback table is kept as the reference that tells an empty slot from a filled one. The two
// variables here are process-wide and read when a fallback runs, so they must be set before then
// to have effect.
bool Silenced = false;
void (*LastStep)() = nullptr;

// A module that calls a slot this host leaves empty would jump to address 0.
[[noreturn]] void missing_service(int number) {
  if (!Silenced)
    std::fprintf(stderr, "%s: the module called service %d, which this host does not offer\n",
                 printable(system::program_name()).c_str(), number);
  // This runs even when messages are silenced; _exit then skips atexit handlers and static
  // destructors, so cleanup that must happen belongs in this step.
  if (LastStep) LastStep();
  _exit(1);
}

// A slot is called without its number, so each number gets its own function with the number
// compiled in.
template <int Number>
void missing() {
  missing_service(Number);
}

template <size_t... Number>
constexpr std::array<host_service, sizeof...(Number)> missing_services(
    std::index_sequence<Number...>) {
  return {missing<Number>...};
}

constexpr auto Missing = missing_services(std::make_index_sequence<HOST_SERVICE_COUNT>());

}  // namespace

void install_runtime_services(host_service *table) {
  // This must come first, as it overwrites every slot, including any service a host has already
  // installed.
  std::copy(Missing.begin(), Missing.end(), table);
  install<HOST_OPEN_FILE>(table, open_file);
  // The widest read_line that runs here, itself: the plug-in calls it for every line.
  install<HOST_READ_LINE>(table, widest_line_vectors().read_line);
  install<HOST_CLOSE_FILE>(table, close_file);
  install<HOST_REWIND_FILE>(table, rewind_file);
  install<HOST_NEXT_RANDOM>(table, next_random);
  install<HOST_SEED_RANDOM>(table, seed_random);
  install<HOST_COPY_STRING>(table, copy_string);
  install<HOST_APPEND_STRING>(table, append_string);
  install<HOST_FIND_CHAR>(table, find_char);
  install<HOST_FIND_SUBSTRING>(table, find_substring);
  install<HOST_STRING_LENGTH>(table, string_length);
  install<HOST_CURRENT_TIME>(table, current_time);
}

void silence_messages() { Silenced = true; }

bool messages_silenced() { return Silenced; }

// Holds one step only: a later call replaces the earlier one, and null removes it.
void before_fatal_exit(void (*last_step)()) { LastStep = last_step; }

std::string printable(std::string_view text) {
  std::string shown;
  for (unsigned char c : text) {
    // Bytes from 128 up pass unchanged, which keeps UTF-8 text whole; byte 27 becomes \x1b. The
    // unsigned type keeps those bytes from comparing as negative.
    if (c >= 32 && c != 127) {
      shown += static_cast<char>(c);
      continue;
    }
    constexpr char Hex[] = "0123456789abcdef";
    shown += {'\\', 'x', Hex[c >> 4], Hex[c & 15]};
  }
  return shown;
}

bool offers(const host_service *table, int number) { return table[number] != Missing[number]; }

int64_t current_time(void *, int64_t *when) {
  int64_t now = std::time(nullptr);
  if (when) *when = now;
  return now;
}

void seed_random(void *host, uint16_t seed) { static_cast<Runtime *>(host)->generator.seed(seed); }

int32_t next_random(void *host) {
  // Dropping 33 of the 64 bits leaves the top 31, so the largest result is 2147483647 and the cast
  // never turns negative.
  return static_cast<int32_t>(static_cast<Runtime *>(host)->generator() >> 33);
}

uint64_t system_seed() {
  uint64_t seed = 0;
  if (!system::fill_random(&seed, sizeof seed))
    seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (uint64_t{system::process_id()} << 32);
  return seed;
}

char *copy_string(void *, char *destination, const char *source) {
  return std::strcpy(destination, source);
}

char *append_string(void *, char *destination, const char *source) {
  return std::strcat(destination, source);
}

const char *find_char(void *, const char *text, int c) { return std::strchr(text, c); }

const char *find_substring(void *, const char *text, const char *pattern) {
  return std::strstr(text, pattern);
}

size_t string_length(void *, const char *text) { return std::strlen(text); }

}  // namespace runtime
