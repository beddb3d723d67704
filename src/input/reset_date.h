// SPDX-License-Identifier: MIT
// The date of the host's last statistics reset, from STATFILE.
//
// ResetDateRecord, the first 6 bytes of STATFILE:
//   offset 0  1 byte  year, two digits (80 is 1980)
//   offset 1  1 byte  month, 1 for January
//   offset 2  1 byte  day of the month
//   offset 3  3 bytes not read
#pragma once

#include <cstddef>
#include <string_view>

#include "model/reset_date.h"

namespace dosenv {
struct Dos;
}

namespace input {

inline constexpr std::size_t kResetDateRecordBytes = 6;
inline constexpr std::size_t kResetYearOffset = 0;
inline constexpr std::size_t kResetMonthOffset = 1;
inline constexpr std::size_t kResetDayOffset = 2;
static_assert(kResetDayOffset + 1 <= kResetDateRecordBytes);

// Reads the first record of `path`; a missing or short file gives 1 January 1980 after the
// fallback message. Never ends the run.
model::ResetDateRecord ReadResetDate(dosenv::Dos& dos, std::string_view path);

}  // namespace input
