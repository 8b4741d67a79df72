// SPDX-License-Identifier: MIT
// Choosing among the qualifying quotes as they are counted.
#include "door/quote_choice.h"

#include <unistd.h>

#include <chrono>

#include "runtime/system.h"

namespace door {

QuoteChoice::QuoteChoice(std::optional<int32_t> pick, uint64_t random_seed) : pick_(pick) {
  random_.seed(random_seed);
}

void QuoteChoice::take(bool qualifies) {
  size_t number = counted_++;
  if (!qualifies) return;
  ++qualifying_;
  if (pick_) {
    if (!first_) first_ = number;
    if (!chosen_ && number >= static_cast<size_t>(*pick_)) chosen_ = number;
    return;
  }
  // Reservoir sampling: the k-th qualifying quote replaces the one held with
  // chance 1/k, which leaves each of the k held with chance 1/k. The
  // remainder's bias is below k / 2^64.
  if (random_() % qualifying_ == 0) chosen_ = number;
}

std::optional<size_t> QuoteChoice::chosen() const { return chosen_ ? chosen_ : first_; }

}  // namespace door

namespace door {

uint64_t fresh_random_seed() {
  uint64_t seed = 0;
  if (!runtime::system::fill_random(&seed, sizeof seed))
    seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<uint64_t>(getpid()) << 32);
  return seed;
}

}  // namespace door
