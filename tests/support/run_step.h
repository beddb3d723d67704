// SPDX-License-Identifier: MIT
// Runs one step of the run and tells whether it ended the run, and with which exit code: a stop
// is put into words on `console` by the driver's catalogue, as the run's entry does.
#pragma once

#include <optional>

#include "dosenv/run_end.h"
#include "driver/stops.h"
#include "platform/console.h"

namespace support {

template <typename Step>
std::optional<int> ExitCodeOf(platform::Console& console, Step&& step) {
  try {
    step();
  } catch (const dosenv::Stop& stop) {
    return driver::ReportStop(console, stop);
  }
  return std::nullopt;
}

}  // namespace support
