// SPDX-License-Identifier: MIT
// All platform services of one run, handed to the steps that need them.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/interrupts.h"
#include "platform/memory.h"

namespace platform {

struct Platform {
  FileSystem& files;
  Clock& clock;
  Interrupts& interrupts;
  Console& console;
  Memory& memory;
};

}  // namespace platform
