// SPDX-License-Identifier: MIT
// The stand-in for the DOS date and time calls, and the sleep a wait between attempts uses.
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

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Today() = 0;  // only the date fields are meaningful
  virtual LocalDateTime Now() = 0;    // only the time fields are meaningful
  // Returns after at least `milliseconds` have passed, measured on a clock that a change of
  // the date or time does not move, and gives the processor to others meanwhile: the host
  // that holds a file gets on with it.
  virtual void Sleep(std::uint32_t milliseconds) = 0;
  // How far the local time `when` (all fields) is ahead of UTC, in minutes, as the time zone
  // had it then: for the feed's times, which carry their offset. A clock of no time zone is UTC.
  virtual std::int32_t UtcOffsetMinutes(const LocalDateTime& when) {
    (void)when;
    return 0;
  }
};

}  // namespace platform
