// SPDX-License-Identifier: MIT
// What the DOS services of a run work with: the platform and the multitasker found at start.
#pragma once

#include "dosenv/multitasker.h"
#include "platform/platform.h"

namespace dosenv {

struct Dos {
  platform::Platform& platform;
  MultitaskerKind multitasker = MultitaskerKind::NoMultitasker;

  platform::Console& console() { return platform.console; }
  platform::FileSystem& files() { return platform.files; }
};

}  // namespace dosenv
