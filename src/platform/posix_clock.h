// SPDX-License-Identifier: MIT
// The DOS date and time calls from the Linux local time, and sleeps on the monotonic clock.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace platform {

class PosixClock : public Clock {
 public:
  LocalDateTime Today() override;
  LocalDateTime Now() override;
  ClockReading Read() override;
  void Sleep(std::uint32_t milliseconds) override;
  std::int32_t UtcOffsetMinutes(const LocalDateTime& when) override;
};

}  // namespace platform
