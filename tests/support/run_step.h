// Runs one step of the run and tells whether it ended the run, and with which exit code.
#pragma once

#include <optional>

#include "dosenv/run_end.h"

namespace support {

template <typename Step>
std::optional<int> ExitCodeOf(Step&& step) {
  try {
    step();
  } catch (const dosenv::RunEnded& ended) {
    return ended.exit_code;
  }
  return std::nullopt;
}

}  // namespace support
