// SPDX-License-Identifier: MIT
// The heap probe on Linux: the largest block that malloc hands out at once, up to 2 GiB; and
// the stack limit.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace platform {

class PosixMemory : public Memory {
 public:
  std::int64_t LargestFreeBlockBytes() override;
  std::int64_t StackLimitBytes() override;
};

}  // namespace platform
