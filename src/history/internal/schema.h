// SPDX-License-Identifier: MIT
// The history's tables, as docs/history.md describes them for the SysOp: this version's, and
// every older version's as that version wrote them, which a file of that version must hold and
// nothing else.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace history::internal {

// PRAGMA application_id of every history: "VLMH".
inline constexpr std::int64_t kApplicationId = 0x564C4D48;
// PRAGMA user_version of the schema this program writes.
inline constexpr std::int64_t kSchemaVersion = 4;
inline constexpr std::int64_t kOldestSchemaVersion = 1;

// Version 4, for a new history.
extern const char* const kSchema;

// Each object of a schema as SQLite keeps it in sqlite_master, by "type name" ("table runs"):
// the statement that made it, as SQLite stores it, or nothing for an index SQLite made itself.
using SchemaObjects = std::map<std::string, std::string>;

// This version's objects, read from kSchema's own text: exactly what an empty database holds
// once kSchema ran, without making one (which would cost each night about a millisecond).
SchemaObjects OwnSchemaObjects();

// Every statement that made a history of `version` (1 to kSchemaVersion): an empty database
// that runs them holds exactly the tables, indexes and views such a file must hold.
std::string SchemaOfVersion(std::int64_t version);

// Version 1: every table but the hall of fame.
extern const char* const kSchemaVersion1;
// Version 2 adds the hall of fame, filled from the final standings of the closed months and
// years that the runs already hold.
extern const char* const kFameTable;
extern const char* const kFillFame;
// Version 3 kept a user's counters once for as long as they stayed the same: a row of
// `counters` held from its run until the user's next row, and a row of `gone` said that from its
// run he was no longer in the user file.
extern const char* const kGoneTable;
extern const char* const kFillGone;

}  // namespace history::internal
