// The DOS date and time calls and the BIOS tick counter, from the Linux local time.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace platform {

class PosixClock : public Clock {
 public:
  LocalDateTime Today() override;
  LocalDateTime Now() override;
  // Local time since midnight scaled to kTicksPerDay, so the counter returns to 0 at local
  // midnight as the BIOS counter does.
  std::uint32_t BiosTicks() override;
};

}  // namespace platform
