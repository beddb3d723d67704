// SPDX-License-Identifier: MIT
// The history's tables, as docs/history.md describes them for the SysOp, and the steps from an
// older schema to this one.
#pragma once

#include <cstdint>

namespace history::internal {

// PRAGMA application_id of every history: "VLMH".
inline constexpr std::int64_t kApplicationId = 0x564C4D48;
// PRAGMA user_version of the schema this program writes.
inline constexpr std::int64_t kSchemaVersion = 3;

// Version 1: every table but the hall of fame.
extern const char* const kSchemaVersion1;
// Version 2 adds the hall of fame, filled from the final standings of the closed months and
// years that the runs already hold.
extern const char* const kFameTable;
extern const char* const kFillFame;
// Version 3 keeps a user's counters once for as long as they stay the same: a row of `counters`
// holds from its run until the user's next row, and a row of `gone` says that from its run he
// was no longer in the user file. Version 2 kept every user at every kept run; its rows mean the
// same in version 3 once a user missing from a kept run is marked gone there.
extern const char* const kGoneTable;
extern const char* const kFillGone;

}  // namespace history::internal
