// SPDX-License-Identifier: MIT
// The date of the host's last statistics reset, as STATFILE stores it.
#pragma once

#include <cstdint>

namespace model {

// A default record is the date the run falls back on: 1 January 1980.
struct ResetDateRecord {
  std::uint8_t year = 80;  // two digits; 80 is 1980
  std::uint8_t month = 1;  // 1 for January
  std::uint8_t day = 1;
};

}  // namespace model
