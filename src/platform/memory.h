// SPDX-License-Identifier: MIT
// The stand-in for the DOS heap probe: the largest block the heap can supply at once, and the
// room the stack has.
#pragma once

#include <cstdint>

namespace platform {

class Memory {
 public:
  virtual ~Memory() = default;
  virtual std::int64_t LargestFreeBlockBytes() = 0;
  // The most the stack may grow to (the soft stack limit, ulimit -s); INT64_MAX for no limit.
  virtual std::int64_t StackLimitBytes() = 0;
};

}  // namespace platform
