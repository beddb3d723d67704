// All platform services of a run on Linux, owned together; drives map through the real
// environment (VELMORAN_DRIVE_C and so on).
#pragma once

#include "platform/platform.h"
#include "platform/posix_clock.h"
#include "platform/posix_console.h"
#include "platform/posix_files.h"
#include "platform/posix_interrupts.h"
#include "platform/posix_memory.h"

namespace platform {

class PosixPlatform {
 public:
  PosixPlatform();
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  Platform& services() { return services_; }

 private:
  PosixFileSystem files_;
  PosixClock clock_;
  PosixInterrupts interrupts_;
  PosixConsole console_;
  PosixMemory memory_;
  Platform services_;
};

}  // namespace platform
