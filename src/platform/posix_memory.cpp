// SPDX-License-Identifier: MIT
// Probes the heap by allocating and freeing at once, halving from INT32_MAX bytes; nothing is
// touched, so the probe costs address space only, and stays within what sanitizer allocators
// accept. The stack limit is asked of the system.
#include "platform/posix_memory.h"

#include <sys/resource.h>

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

std::int64_t PosixMemory::StackLimitBytes() {
  struct rlimit limit {};
  constexpr std::int64_t kUnlimited = std::numeric_limits<std::int64_t>::max();
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
  return limit.rlim_cur > static_cast<rlim_t>(kUnlimited)
             ? kUnlimited
             : static_cast<std::int64_t>(limit.rlim_cur);
}

}  // namespace platform
