// The stand-in for the DOS date and time calls and the BIOS tick counter.
#pragma once

#include <cstdint>

namespace platform {

struct LocalDateTime {
  std::uint16_t year = 1980;  // full year, 1980 to 2099 as DOS reports it
  std::uint8_t month = 1;
  std::uint8_t day = 1;
  std::uint8_t hours = 0;
  std::uint8_t minutes = 0;
  std::uint8_t seconds = 0;
};

// Ticks in a day of the BIOS counter; it returns to 0 at midnight after 1573039.
inline constexpr std::uint32_t kTicksPerDay = 1573040;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Today() = 0;  // only the date fields are meaningful
  virtual LocalDateTime Now() = 0;    // only the time fields are meaningful
  // The BIOS tick counter at 0040:006C: ticks since local midnight.
  virtual std::uint32_t BiosTicks() = 0;
};

}  // namespace platform
