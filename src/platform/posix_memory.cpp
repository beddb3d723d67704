// Probes by allocating and freeing at once, halving from INT32_MAX bytes; nothing is touched,
// so the probe costs address space only, and stays within what sanitizer allocators accept.
#include "platform/posix_memory.h"

#include <cstdlib>
#include <limits>

namespace platform {

std::int64_t PosixMemory::LargestFreeBlockBytes() {
  for (std::size_t size = std::numeric_limits<std::int32_t>::max(); size > 0; size /= 2) {
    // volatile: the allocation must really be asked for, not folded away with the free.
    void* volatile block = std::malloc(size);
    if (block != nullptr) {
      std::free(block);
      return static_cast<std::int64_t>(size);
    }
  }
  return 0;
}

}  // namespace platform
