// SPDX-License-Identifier: MIT
// What the tests' program launching does alike on every system: reading a
// caller's screen within a time bound.
#include "tests/program.h"

#include "tests/test_support.h"

namespace testing_support {

using Clock = std::chrono::steady_clock;

bool Peer::wait_for(const std::string &text, std::chrono::milliseconds limit, size_t from) {
  Clock::time_point deadline = Clock::now() + scaled(limit);
  while (screen_.find(text, from) == std::string::npos) {
    if (child_ < 0 || Clock::now() > deadline) return false;
    read_available(std::chrono::milliseconds(20));
  }
  return true;
}

void Peer::read_for(std::chrono::milliseconds limit) {
  Clock::time_point deadline = Clock::now() + scaled(limit);
  while (Clock::now() < deadline) read_available(std::chrono::milliseconds(20));
}

}  // namespace testing_support
