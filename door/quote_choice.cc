// SPDX-License-Identifier: MIT
// Choosing among the qualifying quotes as they are counted.
#include "door/quote_choice.h"

#include <algorithm>

#include "door/caller_memory.h"

namespace door {

ChoiceWay way_of(const ChoiceWays &ways) {
  if (ways.pick) return ChoiceWay::Pick;
  if (ways.day) return ChoiceWay::Daily;
  if (ways.caller) return ChoiceWay::Remembered;
  return ChoiceWay::Random;
}

QuoteChoice::QuoteChoice(const ChoiceWays &ways) : ways_(ways), way_(way_of(ways)) {
  random_.seed(ways.random_seed);
}

void QuoteChoice::take(bool qualifies) {
  size_t number = counted_++;
  if (way_ == ChoiceWay::Daily || way_ == ChoiceWay::Remembered) {
    // Kept only from the first quote that does not qualify on.
    if (!qualifies && every_qualifies_) {
      qualify_.assign(number, true);
      every_qualifies_ = false;
    }
    if (!every_qualifies_) qualify_.push_back(qualifies);
  }
  if (!qualifies) return;
  ++qualifying_;
  switch (way_) {
    case ChoiceWay::Pick:
      if (!first_) first_ = number;
      if (!chosen_ && number >= static_cast<size_t>(*ways_.pick)) chosen_ = number;
      return;
    case ChoiceWay::Random:
      // Reservoir sampling: the k-th qualifying quote replaces the one held
      // with chance 1/k, which leaves each of the k held with chance 1/k.
      // The remainder's bias is below k / 2^64.
      if (random_() % qualifying_ == 0) chosen_ = number;
      return;
    case ChoiceWay::Daily:
    case ChoiceWay::Remembered:
      return;  // chosen once all are counted
  }
}

void QuoteChoice::take_all(size_t count) {
  if (count == 0) return;
  size_t base = counted_;
  counted_ += count;
  qualifying_ += count;
  if (!every_qualifies_) qualify_.resize(counted_, true);
  switch (way_) {
    case ChoiceWay::Pick:
      if (!first_) first_ = base;
      if (!chosen_ && static_cast<size_t>(*ways_.pick) < counted_)
        chosen_ = std::max(base, static_cast<size_t>(*ways_.pick));
      return;
    case ChoiceWay::Random:
      // As take would, quote by quote: one of these with chance count/k.
      if (random_() % qualifying_ < count) chosen_ = base + random_() % count;
      return;
    case ChoiceWay::Daily:
    case ChoiceWay::Remembered:
      return;
  }
}

size_t QuoteChoice::number_of(size_t rank) const {
  if (every_qualifies_) return rank;
  for (size_t number = 0; number < qualify_.size(); ++number)
    if (qualify_[number] && rank-- == 0) return number;
  return 0;
}

std::optional<size_t> QuoteChoice::chosen() const {
  if (qualifying_ == 0) return std::nullopt;
  switch (way_) {
    case ChoiceWay::Pick:
      if (!ways_.filtered) return static_cast<size_t>(*ways_.pick) % counted_;
      return chosen_ ? chosen_ : first_;
    case ChoiceWay::Random:
      return chosen_;
    case ChoiceWay::Daily:
      return number_of(static_cast<size_t>(*ways_.day % qualifying_));
    case ChoiceWay::Remembered: {
      auto count = static_cast<uint32_t>(std::min<size_t>(qualifying_, UINT32_MAX));
      return number_of(ways_.caller->next(count).quote);
    }
  }
  return std::nullopt;
}

}  // namespace door
