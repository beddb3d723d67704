// Refusing to run where sharing the host's files cannot work, and the guard of the one large
// heap block.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "platform/interrupts.h"
#include "platform/memory.h"

namespace dosenv {

inline constexpr std::uint16_t kLowestDosVersion = 320;  // 3.20

// Probes SHARE, the processor and the DOS version, then reports the first failing test and
// ends the run with exit code 99.
void CheckEnvironment(platform::Interrupts& interrupts, platform::Console& console);

// Ends the run with the out-of-memory message and a run-time error report (exit code 203)
// unless the heap can supply `size_bytes` at once. The report names the caller's file and line.
void EnsureHeap(platform::Memory& memory, platform::Console& console, std::int32_t size_bytes,
                std::string_view tag, const char* caller_file = __builtin_FILE(),
                int caller_line = __builtin_LINE());

}  // namespace dosenv
