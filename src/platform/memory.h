// The stand-in for the DOS heap probe: the largest block the heap can supply at once.
#pragma once

#include <cstdint>

namespace platform {

class Memory {
 public:
  virtual ~Memory() = default;
  virtual std::int64_t LargestFreeBlockBytes() = 0;
};

}  // namespace platform
