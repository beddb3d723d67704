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

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (H. Hinnant's
// days_from_civil).
constexpr std::int64_t DaysSince1970(const LocalDateTime& date) {
  const std::int64_t y = std::int64_t{date.year} - (date.month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned m = date.month;
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + date.day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// One reading of the clock: the local date and time, and the instant it is.
struct ClockReading {
  LocalDateTime local;
  std::int64_t utc_seconds = 0;         // since 1970-01-01 00:00:00 UTC
  std::int32_t utc_offset_seconds = 0;  // the local time's, east of UTC
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Today() = 0;  // only the date fields are meaningful
  virtual LocalDateTime Now() = 0;    // only the time fields are meaningful
  // The local date and time and their instant from one reading. A clock that knows no time zone
  // (a test's) gives its local time as the instant, with offset 0.
  virtual ClockReading Read() {
    const LocalDateTime day = Today();
    const LocalDateTime now = Now();
    ClockReading reading;
    reading.local = day;
    reading.local.hours = now.hours;
    reading.local.minutes = now.minutes;
    reading.local.seconds = now.seconds;
    reading.utc_seconds = DaysSince1970(day) * 86400 + std::int64_t{now.hours} * 3600 +
                          std::int64_t{now.minutes} * 60 + now.seconds;
    return reading;
  }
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
