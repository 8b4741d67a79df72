// SPDX-License-Identifier: MIT
// Choosing among the qualifying quotes as they are counted.
#include "door/quote_choice.h"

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
