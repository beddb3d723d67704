// Which multitasker shares the machine, giving the time slice away, and the wait on the BIOS
// tick counter that the retrying opens use between attempts.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/interrupts.h"

namespace dosenv {

enum class MultitaskerKind { NoMultitasker, DESQview, WindowsEnhanced };

inline bool MultitaskerPresent(MultitaskerKind kind) {
  return kind != MultitaskerKind::NoMultitasker;
}

// Asks DESQview first (and announces interface level 2.00 to it), then enhanced-mode Windows.
MultitaskerKind DetectMultitasker(platform::Interrupts& interrupts);

void ReleaseTimeSlice(MultitaskerKind kind, platform::Interrupts& interrupts);

// Counts whole seconds of 18 ticks: a wait under 1000 ms is one poll and one release.
void WaitMs(std::uint16_t milliseconds, MultitaskerKind kind, platform::Clock& clock,
            platform::Interrupts& interrupts);

}  // namespace dosenv
