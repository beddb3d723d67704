// SPDX-License-Identifier: MIT
// The catalogue of stops: every message with which a run ends, and its exit code, in one place.
// The steps say what failed (dosenv::Stop); this says it in words. velmoran(1)'s DIAGNOSTICS
// documents the same messages, and a test holds the two together.
#pragma once

#include <span>

#include "dosenv/run_end.h"

namespace platform {
class Console;
}

namespace driver {

// The exit codes a batch job or cron sees.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;       // a failure of the run's own
inline constexpr int kExitUsage = 2;         // fewer than three parameters
inline constexpr int kExitEnvironment = 99;  // DOS version, processor or SHARE unsuitable
inline constexpr int kExitHeap = 203;        // the heap cannot supply a block

// Writes the stop's message as the run's failure (Console::BeginFailure), with the system's
// cause line where the stop has one, and returns its exit code.
int ReportStop(platform::Console& console, const dosenv::Stop& stop);

// Every kind of stop, for the test that holds the catalogue and the manual page together.
std::span<const dosenv::StopKind> EveryStopKind();

}  // namespace driver
