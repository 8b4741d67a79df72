// SPDX-License-Identifier: MIT
// The runtime services that every host shares: files, the clock, random
// numbers and strings. A host's data derives from Runtime and is handed to
// the plug-in as a Runtime pointer, which every service receives back.
#ifndef RUNTIME_RUNTIME_H
#define RUNTIME_RUNTIME_H

#include "runtime/host_side.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host_services.h"
#include "runtime/dos_path.h"
#include "runtime/line_reader.h"

namespace runtime {

// The host's random numbers: splitmix64, whose 64-bit outputs pass the usual
// statistical batteries, from eight bytes of state that one store seeds.
class Generator {
 public:
  void seed(uint64_t value) { state_ = value; }
  uint64_t operator()() {
    uint64_t z = state_ += 0x9e3779b97f4a7c15;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }

 private:
  uint64_t state_ = 0;
};

struct Runtime {
  // Drives of DOS paths that the host maps to folders of its own.
  DriveMap drives;
  Generator generator;
};

// Fills the whole table: the shared services below under their numbers, and
// every other slot with a service that says on stderr which number the module
// called and ends the program with status 1. A host then installs its own
// services (the screen, the keyboard, the label) over these.
void install_runtime_services(host_service *table);
// Whether a host's table holds a service of its own, or of the runtime's, at
// this number: false for a slot left as install_runtime_services filled it.
bool offers(const host_service *table, int number);

int64_t current_time(void *host, int64_t *when);
void seed_random(void *host, uint16_t seed);
// Uniform over 0 to 2147483647.
int32_t next_random(void *host);
// A seed for a Generator: eight bytes of the system's random source, or of
// the clock and the process's id when it has none to give.
uint64_t system_seed();

char *copy_string(void *host, char *destination, const char *source);
char *append_string(void *host, char *destination, const char *source);
const char *find_char(void *host, const char *text, int c);
const char *find_substring(void *host, const char *text, const char *pattern);
size_t string_length(void *host, const char *text);

// Text for a message on a terminal: control characters, which a user's
// argument or file name may hold, as \xHH escapes, so that none reaches the
// terminal raw.
std::string printable(std::string_view text);

// Turns off every message of the program on standard error, the runtime's own
// included: a door does so when standard error is the caller's line.
void silence_messages();
bool messages_silenced();

// What the host does before the runtime ends the program from inside the
// module's call (a module that calls a service this host does not offer):
// an async-signal-safe step, such as putting the caller's terminal back.
void before_fatal_exit(void (*last_step)());

// The host's own data behind the pointer that a service receives.
template <typename Host>
Host &host_of(void *host) {
  return static_cast<Host &>(*static_cast<Runtime *>(host));
}

}  // namespace runtime

#endif
