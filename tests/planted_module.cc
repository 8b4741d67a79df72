// SPDX-License-Identifier: MIT
// A module that says so on standard error as soon as it is opened, from its
// constructor, before any host could look at its header: a host that refuses
// it must never have opened it.
#include <unistd.h>

namespace {

[[gnu::constructor]] void announce() {
  static const char Text[] = "the planted module ran\n";
  [[maybe_unused]] ssize_t ignored = write(2, Text, sizeof Text - 1);
}

}  // namespace
