// SPDX-License-Identifier: MIT
// The day's keys, hashed with FNV-1a and SplitMix64's finish.
#include "door/quote_of_the_day.h"

#include "common/platform.h"
#include "door/memory_file.h"

namespace door {

namespace {

// The length goes in ahead of the bytes, so chained calls keep their texts apart: "ab" then "c" is
// not hashed as "a" then "bc".
uint64_t hashed(uint64_t hash, const std::string &text) {
  hash ^= text.size();
  // Unsigned, so that bytes past 0x7F hash alike whether or not char is signed.
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001B3u;
  hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9u;
  hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBu;
  return hash ^ (hash >> 31);
}

}  // namespace

std::string daily_salt(const std::string &configured) {
  if (!configured.empty()) return configured;
  std::string machine = machine_identity();
  // Machines left with the constant share one key per local date.
  return machine.empty() ? "quote-door" : machine;
}

uint64_t day_key(const std::string &salt, std::time_t when) {
  // 2026-12-20 of 2026-12-20T16:42:58+01:00.
  std::string date = local_time_stamp(when).substr(0, 10);
  return hashed(hashed(0xCBF29CE484222325u, salt), date);
}

uint64_t day_key_of_file(uint64_t day, const std::string &quote_file) {
  // Only the name's text is hashed: editing the file's quotes leaves the key as it was.
  return hashed(day, quote_file);
}

}  // namespace door
