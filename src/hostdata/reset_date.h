// The date of the host's last statistics reset, from STATFILE.
//
// ResetDateRecord, the first 6 bytes of STATFILE:
//   offset 0  1 byte  year, two digits (80 is 1980)
//   offset 1  1 byte  month, 1 for January
//   offset 2  1 byte  day of the month
//   offset 3  3 bytes not read
#pragma once

#include <cstdint>
#include <string_view>

namespace dosenv { struct Dos; }

namespace hostdata {

inline constexpr std::size_t kResetDateRecordBytes = 6;

struct ResetDateRecord {
  std::uint8_t year = 80;
  std::uint8_t month = 1;
  std::uint8_t day = 1;
};

// Reads the first record of `path`; a missing or short file gives 1 January 1980 after the
// fallback message. Never ends the run.
ResetDateRecord ReadResetDate(dosenv::Dos& dos, std::string_view path);

}  // namespace hostdata
