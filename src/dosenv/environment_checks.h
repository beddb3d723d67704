// SPDX-License-Identifier: MIT
// Refusing to run where sharing the host's files cannot work, and the guard of the one large
// heap block.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/interrupts.h"
#include "platform/memory.h"

namespace dosenv {

inline constexpr std::uint16_t kLowestDosVersion = 320;  // 3.20

// Probes SHARE, the processor and the DOS version, then ends the run with the first failing
// test's stop.
void CheckEnvironment(platform::Interrupts& interrupts);

// Ends the run (StopKind::kOutOfMemory, the file being `tag`) unless the heap can supply
// `size_bytes` at once. The stop names the caller's file (without its folders) and line.
void EnsureHeap(platform::Memory& memory, std::int32_t size_bytes, std::string_view tag,
                const char* caller_file = __builtin_FILE(), int caller_line = __builtin_LINE());

}  // namespace dosenv
