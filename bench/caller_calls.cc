// SPDX-License-Identifier: MIT
// 10,000 calls of one caller to a file of 100 quotes, through the caller's
// order as --remember keeps it: how often each quote is shown, and the
// repeats within each run of 100 calls from an order's start and across an
// order's end.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <vector>

#include "door/caller_order.h"

int main() {
  constexpr uint32_t Quotes = 100;
  constexpr int Calls = 10000;
  std::optional<door::CallerOrder> order;
  std::vector<uint32_t> shown;
  int orders = 0;
  for (int call = 0; call < Calls; ++call) {
    door::NextQuote next = door::next_quote(order, Quotes, 0x5EED);
    if (!order || next.after.seed != order->seed) ++orders;
    shown.push_back(next.quote);
    order = next.after;
  }
  std::vector<int> times(Quotes);
  for (uint32_t quote : shown) times[quote]++;
  int repeats = 0;
  for (size_t start = 0; start < shown.size(); start += Quotes)
    repeats += static_cast<int>(Quotes) -
               static_cast<int>(std::set<uint32_t>(shown.begin() + static_cast<long>(start),
                                                   shown.begin() + static_cast<long>(start + Quotes))
                                    .size());
  int back_to_back = 0;
  for (size_t i = 1; i < shown.size(); ++i) back_to_back += shown[i] == shown[i - 1];
  auto [least, most] = std::minmax_element(times.begin(), times.end());
  std::printf(
      "%d calls of one caller to %u quotes: %d orders; each quote shown %d to %d times; %d repeats "
      "within an order's 100 calls; %d the same quote twice in a row\n",
      Calls, Quotes, orders, *least, *most, repeats, back_to_back);
  return *least == Calls / static_cast<int>(Quotes) && *most == *least && repeats == 0 ? 0 : 1;
}
