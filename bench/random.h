// SPDX-License-Identifier: MIT
// The quote generators' random numbers: the same seed gives the same file, so that runs compare.
#ifndef BENCH_RANDOM_H
#define BENCH_RANDOM_H

#include <cstdint>

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // xorshift64*: quick, and good enough to vary lengths and words.
  uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  int between(int low, int high) { return low + static_cast<int>(next() % (high - low + 1)); }

 private:
  uint64_t state_;
};

#endif
