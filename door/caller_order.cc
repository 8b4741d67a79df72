// SPDX-License-Identifier: MIT
// A keyed permutation of 2^bits numbers, and a caller's walk through it.
#include "door/caller_order.h"

namespace door {

namespace {

// SplitMix64's step: a new seed, and each round's keys, from a seed.
uint64_t mixed(uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

// Orders tried for a new one's first quote that is not the last one shown:
// each fails with a chance of 1 in count at most, 1 in 2 for two quotes.
constexpr int FirstTries = 64;

// The first quote of the order from position on, or none when it is done.
std::optional<NextQuote> walk(uint64_t seed, uint32_t from, uint32_t count, unsigned bits) {
  uint64_t end = uint64_t{1} << bits;
  for (uint64_t position = from; position < end; ++position) {
    uint32_t quote = permuted(seed, bits, static_cast<uint32_t>(position));
    if (quote < count)
      return NextQuote{quote, {seed, static_cast<uint32_t>(position + 1), count, quote + 1}};
  }
  return std::nullopt;
}

NextQuote start(uint64_t seed, uint32_t count, uint32_t last) {
  unsigned bits = order_bits(count);
  std::optional<NextQuote> first;
  for (int tries = 0; tries < FirstTries; ++tries, seed = mixed(seed)) {
    first = walk(seed, 0, count, bits);
    if (count == 1 || first->quote + 1 != last) break;
  }
  return *first;
}

}  // namespace

unsigned order_bits(uint32_t size) {
  unsigned bits = 0;
  while (bits < 32 && (uint64_t{1} << bits) < size) ++bits;
  return bits;
}

// Rounds of steps that each map the numbers below 2^bits onto themselves:
// adding a key, multiplying by an odd one, and folding the high bits into
// the low, whose products alone never reach them.
uint32_t permuted(uint64_t seed, unsigned bits, uint32_t position) {
  if (bits == 0) return 0;
  uint64_t mask = (uint64_t{1} << bits) - 1;
  unsigned fold = (bits + 1) / 2;
  uint64_t x = position & mask;
  uint64_t key = seed;
  for (int round = 0; round < 4; ++round) {
    key = mixed(key);
    x = (x + key) & mask;
    x = (x * (key >> 32 | 1)) & mask;
    x ^= x >> fold;
  }
  return static_cast<uint32_t>(x);
}

NextQuote next_quote(const std::optional<CallerOrder> &order, uint32_t count, uint64_t fresh_seed) {
  if (!order) return start(fresh_seed, count, 0);
  unsigned bits = order_bits(order->size);
  bool same_order = order->size >= 1 && count >= order->size && order_bits(count) == bits;
  if (same_order)
    if (std::optional<NextQuote> next = walk(order->seed, order->position, count, bits))
      return *next;
  return start(mixed(order->seed), count, order->last);
}

}  // namespace door
