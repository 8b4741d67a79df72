// SPDX-License-Identifier: MIT
// The host's choice of the quote a run shows, when not every quote may be
// shown: told each quote the plug-in counts, in file order, and whether it
// qualifies, it gives the number of the one to show, in constant memory.
#ifndef DOOR_QUOTE_CHOICE_H
#define DOOR_QUOTE_CHOICE_H

#include <cstddef>
#include <cstdint>
#include <optional>

#include "runtime/runtime.h"

namespace door {

class QuoteChoice {
 public:
  // Random: each qualifying quote as likely as any other, drawn from random.
  // With a pick: the first qualifying quote from number pick on, or else the
  // first of the file, so that a pick of a qualifying quote shows that quote.
  QuoteChoice(std::optional<int32_t> pick, uint64_t random_seed);

  // The next quote counted.
  void take(bool qualifies);
  // The quote's number, from 0 as the plug-in counts; none when no quote
  // qualified.
  std::optional<size_t> chosen() const;
  size_t counted() const { return counted_; }
  size_t qualifying() const { return qualifying_; }

 private:
  std::optional<int32_t> pick_;
  runtime::Generator random_;
  size_t counted_ = 0;
  size_t qualifying_ = 0;
  std::optional<size_t> chosen_;
  std::optional<size_t> first_;  // with a pick: the first qualifying quote
};

}  // namespace door

#endif
