// SPDX-License-Identifier: MIT
// Which multitasker shares the machine, giving the time slice away, and the wait that the
// retrying opens use between attempts.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/interrupts.h"

namespace dosenv {

enum class MultitaskerKind { NoMultitasker, DESQview, WindowsEnhanced };

// Asks DESQview first (and announces interface level 2.00 to it), then enhanced-mode Windows.
MultitaskerKind DetectMultitasker(platform::Interrupts& interrupts);

void ReleaseTimeSlice(MultitaskerKind kind, platform::Interrupts& interrupts);

// Gives the time slice away once, then sleeps at least `milliseconds`: the sleep is what hands
// the processor to the host on Linux, and the host that holds a file gets the whole delay to
// let go of it.
void WaitMs(std::uint16_t milliseconds, MultitaskerKind kind, platform::Clock& clock,
            platform::Interrupts& interrupts);

}  // namespace dosenv
