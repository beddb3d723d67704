// Local time through localtime_r, read once per call; the tick count keeps the sub-second part
// so that it advances about 18.2 times a second like the BIOS timer.
#include "platform/posix_clock.h"

#include <time.h>

namespace platform {
namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::uint64_t kSecondsPerDay = 86'400;

struct LocalInstant {
  struct tm fields {};
  long nanoseconds = 0;
};

LocalInstant ReadLocalTime() {
  LocalInstant instant;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &instant.fields);
  instant.nanoseconds = now.tv_nsec;
  return instant;
}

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

LocalDateTime PosixClock::Today() { return ToLocalDateTime(ReadLocalTime().fields); }

LocalDateTime PosixClock::Now() { return ToLocalDateTime(ReadLocalTime().fields); }

std::uint32_t PosixClock::BiosTicks() {
  LocalInstant instant = ReadLocalTime();
  std::uint64_t seconds = static_cast<std::uint64_t>(instant.fields.tm_hour) * 3600 +
                          static_cast<std::uint64_t>(instant.fields.tm_min) * 60 +
                          static_cast<std::uint64_t>(instant.fields.tm_sec);
  std::uint64_t nanoseconds =
      seconds * kNanosecondsPerSecond + static_cast<std::uint64_t>(instant.nanoseconds);
  // In microseconds a whole day (a leap second too) times kTicksPerDay stays far below 2^64.
  std::uint64_t ticks = nanoseconds / 1000 * kTicksPerDay / (kSecondsPerDay * 1'000'000);
  if (ticks >= kTicksPerDay) ticks = kTicksPerDay - 1;
  return static_cast<std::uint32_t>(ticks);
}

}  // namespace platform
