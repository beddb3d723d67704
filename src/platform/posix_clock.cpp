// SPDX-License-Identifier: MIT
// Local time through localtime_r, read once per call; sleeps through nanosleep, which Linux
// measures on the monotonic clock.
#include "platform/posix_clock.h"

#include <time.h>

#include <cerrno>

namespace platform {
namespace {

constexpr long kNanosecondsPerMillisecond = 1'000'000;
constexpr std::uint32_t kMillisecondsPerSecond = 1000;

// The local fields and the raw seconds come from one clock reading, so a caller that passes
// `seconds_out` gets two views of the same instant. Fractions of a second are dropped.
struct tm ReadLocalTime(time_t* seconds_out = nullptr) {
  struct tm fields {};
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  const time_t seconds = now.tv_sec;
  localtime_r(&seconds, &fields);
  if (seconds_out != nullptr) *seconds_out = seconds;
  return fields;
}

// `tm_year` counts from 1900 and `tm_mon` from 0, so 124 and 0 become year 2024, month 1.
LocalDateTime ToLocalDateTime(const struct tm& fields) {
  LocalDateTime result;
  result.year = static_cast<std::uint16_t>(fields.tm_year + 1900);
  result.month = static_cast<std::uint8_t>(fields.tm_mon + 1);
  result.day = static_cast<std::uint8_t>(fields.tm_mday);
  result.hours = static_cast<std::uint8_t>(fields.tm_hour);
  result.minutes = static_cast<std::uint8_t>(fields.tm_min);
  // DOS knows no leap second.
  result.seconds = static_cast<std::uint8_t>(fields.tm_sec > 59 ? 59 : fields.tm_sec);
  return result;
}

}  // namespace

// The time of day is filled in here too, just as in Now. Each call reads the clock afresh, so a
// date from one call and a time from another can straddle midnight.
LocalDateTime PosixClock::Today() { return ToLocalDateTime(ReadLocalTime()); }

LocalDateTime PosixClock::Now() { return ToLocalDateTime(ReadLocalTime()); }

ClockReading PosixClock::Read() {
  time_t seconds = 0;
  const struct tm fields = ReadLocalTime(&seconds);
  return {.local = ToLocalDateTime(fields),
          .utc_seconds = static_cast<std::int64_t>(seconds),
          .utc_offset_seconds = static_cast<std::int32_t>(fields.tm_gmtoff)};
}

void PosixClock::Sleep(std::uint32_t milliseconds) {
  struct timespec remaining {};
  // 2500 ms becomes 2 s and 500,000,000 ns. The split keeps `tv_nsec` below one billion, beyond
  // which nanosleep fails with EINVAL.
  remaining.tv_sec = static_cast<time_t>(milliseconds / kMillisecondsPerSecond);
  remaining.tv_nsec =
      static_cast<long>(milliseconds % kMillisecondsPerSecond) * kNanosecondsPerMillisecond;
  // A signal that interrupts the sleep leaves the rest to sleep.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

// Takes `when` as local time, turns it into a moment with mktime, then reads the offset in force
// at that moment, so summer time on that date counts rather than today's.
std::int32_t PosixClock::UtcOffsetMinutes(const LocalDateTime& when) {
  struct tm fields {};
  fields.tm_year = when.year - 1900;
  fields.tm_mon = when.month - 1;
  fields.tm_mday = when.day;
  fields.tm_hour = when.hours;
  fields.tm_min = when.minutes;
  fields.tm_sec = when.seconds;
  fields.tm_isdst = -1;  // the zone's rules decide
  const time_t moment = mktime(&fields);
  if (moment == static_cast<time_t>(-1)) return 0;
  struct tm local {};
  localtime_r(&moment, &local);
  // `tm_gmtoff` is in seconds, positive east of UTC: 19800 gives 330, -12600 gives -210.
  return static_cast<std::int32_t>(local.tm_gmtoff / 60);
}

}  // namespace platform
