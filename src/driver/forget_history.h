// SPDX-License-Identifier: MIT
// --forget-history-after=YYYY-MM-DD: the SysOp's way back from nights recorded with a wrong
// clock, in place of a run.
#pragma once

#include <string_view>

#include "driver/run.h"
#include "platform/platform.h"

namespace driver {

// Forgets the history's runs after the day `day` and says how many went. The settings are
// found as a run finds them, but must be there and keep a history; the history must be there.
// Nothing else is read, and nothing but the history written: no bulletin, no figures, no page.
// Ends with a stop when `day` is no day of the calendar, the settings keep no history, or the
// history cannot be found, opened or written (the history's stops).
void ForgetHistory(std::string_view day, platform::Platform& platform, const RunOptions& options);

}  // namespace driver
