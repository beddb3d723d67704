// The ten sums over all users, named after the user-record fields they sum.
#pragma once

#include <cstdint>

namespace hostdata {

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

}  // namespace hostdata
