// SPDX-License-Identifier: MIT
// All platform services of a run on Linux, owned together; drives map through the real
// environment (VELMORAN_DRIVE_C and so on).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix_clock.h"
#include "platform/posix_console.h"
#include "platform/posix_files.h"
#include "platform/posix_interrupts.h"
#include "platform/posix_memory.h"

namespace platform {

// Standard input, output and error that the process was started without are opened on
// /dev/null (or, where there is none, on a pipe that gives end of file and takes nothing).
// Called first thing: otherwise the first file the run opens would take the free number, and
// the console lines would be written into it, into yesterday's bulletin.
void OpenClosedStandardDescriptors();

// The process environment's variable `name`; nullopt when it is not set. The platform's services
// and the driver's options ask it once at the start of a run; nothing else reads the environment.
std::optional<std::string> EnvironmentVariable(std::string_view name);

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
