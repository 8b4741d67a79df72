// SPDX-License-Identifier: MIT
// The host's choice of the quote a run shows: told each quote the plug-in
// counts, in file order, and whether it qualifies, it gives the number of
// the one to show. Every way of choosing is here, one of them per run, by
// precedence: --pick, then --daily, then --remember, then random; each
// chooses among the qualifying quotes alone.
#ifndef DOOR_QUOTE_CHOICE_H
#define DOOR_QUOTE_CHOICE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/runtime.h"

namespace door {

class CallerMemory;

enum class ChoiceWay { Pick, Daily, Remembered, Random };

// What a run has of each way; the first that is set is the run's.
struct ChoiceWays {
  std::optional<int32_t> pick;
  std::optional<uint64_t> day;           // the day's key for the quote file
  const CallerMemory *caller = nullptr;  // the caller's order, when remembered
  uint64_t random_seed = 0;
  // A pick without a filter is the quote of that number modulo the count,
  // as the plug-in takes it.
  bool filtered = true;
};

ChoiceWay way_of(const ChoiceWays &ways);

class QuoteChoice {
 public:
  // Random: each qualifying quote as likely as any other, drawn from random.
  // A pick: the first qualifying quote from number pick on, or else the
  // first of the file, so that a pick of a qualifying quote shows that
  // quote. Daily: the quote that the day's key gives among the qualifying.
  // Remembered: the caller's next one among the qualifying.
  explicit QuoteChoice(const ChoiceWays &ways);

  // The next quote counted.
  void take(bool qualifies);
  // The next count quotes counted, every one qualifying.
  void take_all(size_t count);
  // The quote's number, from 0 as the plug-in counts; none when no quote
  // qualified.
  std::optional<size_t> chosen() const;
  ChoiceWay way() const { return way_; }
  size_t counted() const { return counted_; }
  size_t qualifying() const { return qualifying_; }

 private:
  // The number of the qualifying quote of this rank among them.
  size_t number_of(size_t rank) const;

  ChoiceWays ways_;
  ChoiceWay way_;
  runtime::Generator random_;
  size_t counted_ = 0;
  size_t qualifying_ = 0;
  std::optional<size_t> chosen_;  // random: the quote held; a pick: the one from it on
  std::optional<size_t> first_;   // with a pick: the first qualifying quote
  // Daily and remembered, of a file where not every quote qualifies: which do.
  bool every_qualifies_ = true;
  std::vector<bool> qualify_;
};

}  // namespace door

#endif
