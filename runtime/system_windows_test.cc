// SPDX-License-Identifier: MIT
// The system's random source on Windows (BCryptGenRandom), which seeds the host.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "runtime/system.h"

namespace {

TEST(WindowsRandom, TheSystemSourceGivesFreshBytes) {
  std::array<uint8_t, 16> first{}, second{};
  ASSERT_TRUE(runtime::system::fill_random(first.data(), first.size()));
  ASSERT_TRUE(runtime::system::fill_random(second.data(), second.size()));
  // Equal, or all zero, by chance once in 2^128.
  EXPECT_NE(first, second);
  EXPECT_NE(first, (std::array<uint8_t, 16>{}));
}

}  // namespace
