// SPDX-License-Identifier: MIT
// The history's tables, as docs/history.md describes them for the SysOp, and the steps from an
// older schema to this one.
#pragma once

#include <cstdint>

namespace history::internal {

// PRAGMA application_id of every history: "VLMH".
inline constexpr std::int64_t kApplicationId = 0x564C4D48;
// PRAGMA user_version of the schema this program writes.
inline constexpr std::int64_t kSchemaVersion = 2;

// Version 1: every table but the hall of fame.
extern const char* const kSchemaVersion1;
// Version 2 adds the hall of fame, filled from the final standings of the closed months and
// years that the runs already hold.
extern const char* const kFameTable;
extern const char* const kFillFame;

}  // namespace history::internal
