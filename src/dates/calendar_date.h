// SPDX-License-Identifier: MIT
// A day as its three numbers, in the one order every caller uses: year, month, day.
#pragma once

#include <cstdint>

namespace dates {

// The numbers stand as given: a date text made of them may name an impossible day (day 0,
// 31 February), which the day serial turns into the real one. The year is full (1996) unless
// the caller says it is short (96).
struct CalendarDate {
  std::uint16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t day = 0;

  bool operator==(const CalendarDate&) const = default;
};

}  // namespace dates
