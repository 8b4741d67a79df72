// SPDX-License-Identifier: MIT
// A caller's order of the quotes and its record: the permutation, ten
// thousand calls of one caller, a file that grows or shrinks, the record's
// bytes, and the host's choice that uses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "door/caller_memory.h"
#include "door/caller_order.h"
#include "door/quote_choice.h"
#include "door/quote_of_the_day.h"
#include "tests/test_support.h"

namespace {

using door::CallerOrder;
using door::next_quote;

// The quotes a caller sees over calls, from no order, the file's count given
// for each call.
std::vector<uint32_t> calls(uint32_t count, int times, uint64_t seed,
                            std::optional<CallerOrder> order = std::nullopt) {
  std::vector<uint32_t> shown;
  for (int call = 0; call < times; ++call) {
    door::NextQuote next = next_quote(order, count, seed);
    shown.push_back(next.quote);
    order = next.after;
  }
  return shown;
}

TEST(CallerOrder, EachPermutationTakesEveryNumberOnce) {
  for (unsigned bits : {0u, 1u, 2u, 3u, 7u, 10u, 13u})
    for (uint64_t seed : {0ull, 1ull, 0xDEADBEEFull, ~0ull}) {
      std::vector<bool> seen(size_t{1} << bits);
      for (uint32_t position = 0; position < seen.size(); ++position) {
        uint32_t value = door::permuted(seed, bits, position);
        ASSERT_LT(value, seen.size()) << bits;
        EXPECT_FALSE(seen[value]) << "bits " << bits << " seed " << seed << " value " << value;
        seen[value] = true;
      }
    }
  // Two seeds give two orders.
  EXPECT_NE(calls(100, 100, 1), calls(100, 100, 2));
}

// 10,000 calls of one caller to a file of 100 quotes: each quote 100 times,
// every run of 100 calls from an order's start holds each quote once, and no
// quote twice in a row across an order's end.
TEST(CallerOrder, TenThousandCallsShowEveryQuoteOncePerHundred) {
  for (uint64_t seed : {7ull, 12345ull}) {
    std::vector<uint32_t> shown = calls(100, 10000, seed);
    std::map<uint32_t, int> times;
    for (uint32_t quote : shown) times[quote]++;
    ASSERT_EQ(times.size(), 100u);
    for (auto [quote, n] : times) EXPECT_EQ(n, 100) << quote;
    for (size_t start = 0; start < shown.size(); start += 100) {
      std::set<uint32_t> order(shown.begin() + start, shown.begin() + start + 100);
      EXPECT_EQ(order.size(), 100u) << "the order from call " << start;
    }
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << i;
  }
}

TEST(CallerOrder, AFileThatChangesKeepsOrRestartsTheOrder) {
  // 40 calls of 100 quotes, then the file's count changes.
  door::NextQuote at{0, {}};
  std::optional<CallerOrder> order;
  for (int call = 0; call < 40; ++call) order = (at = next_quote(order, 100, 99)).after;
  struct Row {
    uint32_t count;
    bool same_order;
  } rows[] = {{100, true}, {120, true}, {128, true}, {129, false}, {99, false}, {1, false}};
  for (const Row &row : rows) {
    door::NextQuote next = next_quote(order, row.count, 99);
    EXPECT_LT(next.quote, row.count);
    EXPECT_EQ(next.after.seed == order->seed, row.same_order) << row.count;
    EXPECT_EQ(next.after.position > order->position, row.same_order) << row.count;
    EXPECT_EQ(next.after.size, row.count);
  }
  // Quotes added at the end within the power of two join the order under way:
  // the rest of it shows each of the 120 quotes not yet shown, once.
  std::vector<uint32_t> before = calls(100, 40, 99);
  std::vector<uint32_t> rest;
  for (CallerOrder now = *order;;) {
    door::NextQuote next = next_quote(now, 120, 99);
    if (next.after.seed != now.seed) break;
    rest.push_back(next.quote);
    now = next.after;
    ASSERT_LT(rest.size(), 200u);
  }
  std::set<uint32_t> all(before.begin(), before.end());
  all.insert(rest.begin(), rest.end());
  EXPECT_EQ(all.size(), before.size() + rest.size()) << "no quote twice in one order";
  EXPECT_TRUE(std::any_of(rest.begin(), rest.end(), [](uint32_t q) { return q >= 100; }));
}

// A new order never starts with the quote shown last, also of two quotes.
TEST(CallerOrder, ANewOrderNeverStartsWithTheLastQuote) {
  for (uint32_t count : {2u, 3u, 5u})
    for (uint64_t seed = 0; seed < 50; ++seed) {
      std::vector<uint32_t> shown = calls(count, 6 * static_cast<int>(count), seed);
      for (size_t i = 1; i < shown.size(); ++i)
        ASSERT_NE(shown[i], shown[i - 1]) << count << " quotes, seed " << seed << ", call " << i;
    }
  EXPECT_EQ(calls(1, 3, 5), (std::vector<uint32_t>{0, 0, 0}));
}

TEST(CallerMemoryRecord, ReadsBackWhatItWroteAndRefusesAnyOtherBytes) {
  const uint64_t Key = door::memory_key("ada", "/q.txt");
  const CallerOrder Order = {0x0123456789ABCDEFull, 17, 100, 42};
  door::MemoryRecord record = door::encode_memory(Key, Order);
  CallerOrder read;
  ASSERT_EQ(door::decode_memory(record.data(), record.size(), Key, read), door::RecordState::Good);
  EXPECT_EQ(read, Order);
  EXPECT_EQ(door::decode_memory(record.data(), 0, Key, read), door::RecordState::Empty);
  EXPECT_EQ(door::decode_memory(record.data(), 20, Key, read), door::RecordState::Corrupt);
  EXPECT_EQ(
      door::decode_memory(record.data(), record.size(), door::memory_key("bob", "/q.txt"), read),
      door::RecordState::OtherCaller);
  // Any one byte changed, but the version's, is a corrupt record.
  for (size_t at = 0; at < record.size(); ++at) {
    door::MemoryRecord changed = record;
    changed[at] ^= 0x10;
    door::RecordState state = door::decode_memory(changed.data(), changed.size(), Key, read);
    EXPECT_EQ(state,
              at >= 4 && at < 8 ? door::RecordState::OtherVersion : door::RecordState::Corrupt)
        << "byte " << at;
  }
  // Names of 16 hexadecimal digits, whatever the user's bytes and length.
  for (const std::string &user : {std::string("ada"), std::string("../../etc/passwd"),
                                  std::string(5000, 'x'), std::string("a\0b\n/\\", 6)}) {
    std::string name = door::memory_file_name(user, "/q.txt");
    EXPECT_EQ(name.size(), 16u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
  }
  EXPECT_NE(door::memory_file_name("ab", "c"), door::memory_file_name("a", "bc"));
  EXPECT_NE(door::memory_file_name("ada", "/q.txt"), door::memory_file_name("ada", "/r.txt"));
}

// The host's choice: the first way set is the run's, and every way chooses
// among the qualifying quotes alone.
TEST(QuoteChoiceWays, ThePrecedenceAndTheFiltersApplyToEveryWay) {
  testing_support::TempDir dir;
  struct Row {
    std::optional<int32_t> pick;
    std::optional<uint64_t> day;
    bool remembered;
    door::ChoiceWay way;
  } rows[] = {{3, 5, true, door::ChoiceWay::Pick},
              {std::nullopt, 5, true, door::ChoiceWay::Daily},
              {std::nullopt, std::nullopt, true, door::ChoiceWay::Remembered},
              {std::nullopt, std::nullopt, false, door::ChoiceWay::Random}};
  // Of 9 quotes, 2, 5 and 7 qualify.
  const std::vector<bool> Qualify = {false, false, true, false, false, true, false, true, false};
  for (const Row &row : rows) {
    door::ChoiceWays ways;
    ways.pick = row.pick;
    ways.day = row.day;
    door::CallerMemory first;
    std::string note;
    ASSERT_TRUE(first.open(dir.path().string(), "ada", "q.txt", note)) << note;
    ways.caller = row.remembered ? &first : nullptr;
    EXPECT_EQ(door::way_of(ways), row.way);
    std::set<size_t> chosen;
    for (uint64_t seed = 0; seed < 60; ++seed) {
      // Callers of their own, each with an order of its own.
      door::CallerMemory caller;
      ASSERT_TRUE(caller.open(dir.path().string(), std::to_string(seed), "q.txt", note)) << note;
      if (row.remembered) ways.caller = &caller;
      if (row.day) ways.day = seed;
      ways.random_seed = seed;
      door::QuoteChoice choice(ways);
      for (bool qualifies : Qualify) choice.take(qualifies);
      ASSERT_TRUE(choice.chosen());
      chosen.insert(*choice.chosen());
    }
    // A pick gives one quote; the others reach all three, and no other.
    std::set<size_t> expected = row.pick ? std::set<size_t>{5} : std::set<size_t>{2, 5, 7};
    EXPECT_EQ(chosen, expected) << static_cast<int>(row.way);
  }
  // Without a filter, every quote counted at once: a pick is modulo the count.
  door::ChoiceWays pick;
  pick.pick = 11;
  pick.filtered = false;
  door::QuoteChoice modulo(pick);
  modulo.take_all(4);
  EXPECT_EQ(modulo.chosen(), 3u);
}

TEST(QuoteOfTheDay, OneKeyADayAndOneASalt) {
  const std::time_t Noon = 1798200000;  // 2026-12-25, about noon UTC
  uint64_t day = door::day_key("board", Noon);
  EXPECT_EQ(door::day_key("board", Noon + 60), day);
  EXPECT_NE(door::day_key("board", Noon + 86400), day);
  EXPECT_NE(door::day_key("another board", Noon), day);
  EXPECT_NE(door::day_key_of_file(day, "a.txt"), door::day_key_of_file(day, "b.txt"));
  EXPECT_EQ(door::daily_salt("mine"), "mine");
  EXPECT_FALSE(door::daily_salt("").empty());
  // Thirty days of 100 quotes show more than a few quotes.
  std::set<uint64_t> quotes;
  for (int days = 0; days < 30; ++days)
    quotes.insert(door::day_key("board", Noon + days * 86400) % 100);
  EXPECT_GT(quotes.size(), 15u);
}

}  // namespace
