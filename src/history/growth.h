// SPDX-License-Identifier: MIT
// How a user's counters grow in a week, month or year: the one rule every table, bulletin,
// figure and chart of a period follows (docs/history.md, "Growth").
//   - A counter grows by its wrapping 32-bit difference from the night before, as the host
//     counts: past 2,147,483,647 it goes on growing.
//   - A user with a counter lower than the night before is not the same account: the counters
//     never fall. Such a record is another identity, which grows from nothing.
//   - A user new in a period grows from nothing: every counter is growth, but for the run that
//     opens the period, whose counters are the period's start.
//   - Growth is never below 0 and never past 2,147,483,647.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "history/internal/parts.h"

namespace history {

using internal::Counters;
using internal::Growth;

// True when no counter of `now` is below `before`, in the host's wrapping arithmetic.
inline bool NoneFell(const Counters& before, const Counters& now) {
  for (std::size_t c = 0; c < now.size(); ++c) {
    if (static_cast<std::int32_t>(static_cast<std::uint32_t>(now[c]) -
                                  static_cast<std::uint32_t>(before[c])) < 0) {
      return false;
    }
  }
  return true;
}

// `growth` with what each counter grew from `before` to `now` added; a counter that fell adds
// nothing.
inline Growth Grown(Growth growth, const Counters& before, const Counters& now) {
  for (std::size_t c = 0; c < now.size(); ++c) {
    const auto step = static_cast<std::int32_t>(static_cast<std::uint32_t>(now[c]) -
                                                static_cast<std::uint32_t>(before[c]));
    if (step <= 0) continue;
    const std::int64_t sum = std::int64_t{growth[c]} + step;
    growth[c] = static_cast<std::int32_t>(
        std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
  }
  return growth;
}

// What a new account's counters count as growth: each from nothing.
inline Growth FromNothing(const Counters& now) {
  Growth growth{};
  for (std::size_t c = 0; c < now.size(); ++c) growth[c] = now[c] > 0 ? now[c] : 0;
  return growth;
}

// The period's growth summed over users: 64 bits, so that no sum wraps, and then no more than
// a figure can show.
class GrowthSum {
 public:
  void Add(const Growth& growth) {
    for (std::size_t c = 0; c < growth.size(); ++c) sums_[c] += growth[c];
  }
  Growth Total() const {
    Growth total{};
    for (std::size_t c = 0; c < total.size(); ++c) {
      total[c] = static_cast<std::int32_t>(
          std::min<std::int64_t>(sums_[c], std::numeric_limits<std::int32_t>::max()));
    }
    return total;
  }

 private:
  std::array<std::int64_t, 5> sums_{};
};

}  // namespace history
