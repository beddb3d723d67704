// SPDX-License-Identifier: MIT
// The ten sums over all users, named after the user-record fields they sum, and the wrapping
// 32-bit arithmetic the host does them in.
#pragma once

#include <cstdint>

namespace model {

// Sums wrap around modulo 2^32 like the host's 32-bit additions.
struct Totals {
  std::int32_t counter_a = 0;
  std::int32_t counter_a_at_reset = 0;
  std::int32_t ranked_count = 0;
  std::int32_t ranked_count_at_reset = 0;
  std::int32_t online_minutes = 0;
  std::int32_t online_minutes_at_reset = 0;
  std::int32_t counter_c = 0;
  std::int32_t counter_c_at_reset = 0;
  std::int32_t counter_b = 0;
  std::int32_t counter_b_at_reset = 0;
};

// a + b and a - b with two's-complement wrap-around, free of signed overflow.
constexpr std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t WrappingSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Adds each of the ten fields of `user` to `totals`, wrapping around modulo 2^32.
constexpr void AddToTotals(Totals& totals, const Totals& user) {
  totals.counter_a = WrappingAdd(totals.counter_a, user.counter_a);
  totals.counter_a_at_reset = WrappingAdd(totals.counter_a_at_reset, user.counter_a_at_reset);
  totals.ranked_count = WrappingAdd(totals.ranked_count, user.ranked_count);
  totals.ranked_count_at_reset =
      WrappingAdd(totals.ranked_count_at_reset, user.ranked_count_at_reset);
  totals.online_minutes = WrappingAdd(totals.online_minutes, user.online_minutes);
  totals.online_minutes_at_reset =
      WrappingAdd(totals.online_minutes_at_reset, user.online_minutes_at_reset);
  totals.counter_c = WrappingAdd(totals.counter_c, user.counter_c);
  totals.counter_c_at_reset = WrappingAdd(totals.counter_c_at_reset, user.counter_c_at_reset);
  totals.counter_b = WrappingAdd(totals.counter_b, user.counter_b);
  totals.counter_b_at_reset = WrappingAdd(totals.counter_b_at_reset, user.counter_b_at_reset);
}

}  // namespace model
