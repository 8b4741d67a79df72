// SPDX-License-Identifier: MIT
// A caller's order of a quote file's quotes, kept in a few numbers: a seed,
// a position and the order's size. The order is a keyed permutation of the
// numbers below the next power of two at or above the size, the numbers at
// or above the quotes' count passed over, so that quotes added at the end
// join the order under way.
#ifndef DOOR_CALLER_ORDER_H
#define DOOR_CALLER_ORDER_H

#include <cstdint>
#include <optional>

namespace door {

struct CallerOrder {
  uint64_t seed = 0;
  uint32_t position = 0;  // the next place in the permutation
  uint32_t size = 0;      // the quotes' count when last shown
  uint32_t last = 0;      // the quote last shown, plus 1; 0 for none

  bool operator==(const CallerOrder &) const = default;
};

// The bits of the permutation of an order of this size: 2^bits >= size.
unsigned order_bits(uint32_t size);

// Place position of the permutation of 2^bits numbers that seed keys.
uint32_t permuted(uint64_t seed, unsigned bits, uint32_t position);

// The next quote of a caller's order among count quotes (count >= 1), and
// the order once it is shown. With no order yet, or when the count has
// shrunk or passed the order's power of two, or the order is done, a new one
// starts, whose first quote is never the last one shown (but of one quote).
// A new order's seed is fresh_seed for a caller without one, else drawn
// from the old seed.
struct NextQuote {
  uint32_t quote;
  CallerOrder after;
};
NextQuote next_quote(const std::optional<CallerOrder> &order, uint32_t count, uint64_t fresh_seed);

}  // namespace door

#endif
