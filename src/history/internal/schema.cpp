// SPDX-License-Identifier: MIT
// The history's tables.
#include "history/internal/schema.h"

#include <string_view>

namespace history::internal {

// The users' identities and counters are read by every run, a million of them on a big board:
// they are kept in parts of 4,096 users each (roster, state and changes), blobs of
// history/internal/parts.h, which a night reads and writes as a few hundred rows. A night's
// places name their table and their name by number, for a night's thirty tables hold the same
// few names and lists over and over; the view `tables` reads them as the SysOp asks for them.
const char* const kSchema = R"(
CREATE TABLE runs (
  id INTEGER PRIMARY KEY,
  time TEXT NOT NULL,
  utc INTEGER NOT NULL,
  utc_offset INTEGER NOT NULL,
  reset_date TEXT NOT NULL,
  week TEXT NOT NULL,
  month TEXT NOT NULL,
  year TEXT NOT NULL,
  users INTEGER NOT NULL,
  calls INTEGER NOT NULL,
  calls_at_reset INTEGER NOT NULL,
  messages INTEGER NOT NULL,
  messages_at_reset INTEGER NOT NULL,
  uploads INTEGER NOT NULL,
  uploads_at_reset INTEGER NOT NULL,
  downloads INTEGER NOT NULL,
  downloads_at_reset INTEGER NOT NULL,
  minutes INTEGER NOT NULL,
  minutes_at_reset INTEGER NOT NULL
);
CREATE TABLE boards (
  id INTEGER PRIMARY KEY,
  list TEXT NOT NULL,
  counter TEXT NOT NULL,
  kind TEXT NOT NULL,
  UNIQUE (list, counter, kind)
);
CREATE TABLE names (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE
);
CREATE TABLE run_boards (
  run INTEGER NOT NULL,
  board INTEGER NOT NULL,
  PRIMARY KEY (run, board)
) WITHOUT ROWID;
CREATE TABLE places (
  run INTEGER NOT NULL,
  board INTEGER NOT NULL,
  place INTEGER NOT NULL,
  user INTEGER NOT NULL,
  name INTEGER NOT NULL,
  value INTEGER NOT NULL,
  PRIMARY KEY (run, board, place)
) WITHOUT ROWID;
CREATE VIEW tables (run, list, counter, kind, place, user, name, value) AS
  SELECT p.run, b.list, b.counter, b.kind, p.place, p.user, n.name, p.value
  FROM places p JOIN boards b ON b.id = p.board JOIN names n ON n.id = p.name;
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  first_run INTEGER NOT NULL
);
CREATE TABLE periods (
  kind TEXT NOT NULL,
  id TEXT NOT NULL,
  first_run INTEGER NOT NULL,
  last_run INTEGER NOT NULL,
  calls INTEGER NOT NULL,
  messages INTEGER NOT NULL,
  uploads INTEGER NOT NULL,
  downloads INTEGER NOT NULL,
  minutes INTEGER NOT NULL,
  PRIMARY KEY (kind, id)
) WITHOUT ROWID;
CREATE TABLE fame (
  kind TEXT NOT NULL,
  period TEXT NOT NULL,
  list TEXT NOT NULL,
  counter TEXT NOT NULL,
  place INTEGER NOT NULL,
  user INTEGER NOT NULL,
  name TEXT NOT NULL,
  value INTEGER NOT NULL,
  run INTEGER NOT NULL
);
CREATE TABLE roster (
  id INTEGER PRIMARY KEY,
  part INTEGER NOT NULL,
  run INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE (part, run)
);
CREATE TABLE state (
  id INTEGER PRIMARY KEY,
  part INTEGER NOT NULL,
  run INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE (part, run)
);
CREATE TABLE changes (
  run INTEGER PRIMARY KEY,
  data BLOB NOT NULL
);
CREATE TABLE seal (
  counter INTEGER NOT NULL,
  next_user INTEGER NOT NULL
);
)";

SchemaObjects OwnSchemaObjects() {
  // SQLite keeps a statement from its CREATE to before its semicolon, and for each UNIQUE of a
  // table with rowids an index of its own named sqlite_autoindex_<table>_<n>. kSchema writes
  // each statement's end as ";" and a line end, and one space between its first words.
  SchemaObjects objects;
  const std::string_view schema(kSchema);
  std::size_t at = schema.find("CREATE ");
  while (at != std::string_view::npos) {
    const std::size_t end = schema.find(";\n", at);
    const std::string_view statement = schema.substr(at, end - at);
    const std::size_t type_at = statement.find(' ') + 1;
    const std::size_t name_at = statement.find(' ', type_at) + 1;
    const std::size_t name_end = statement.find_first_of(" (", name_at);
    std::string type(statement.substr(type_at, name_at - 1 - type_at));
    for (char& c : type) c = static_cast<char>(c - 'A' + 'a');
    const std::string name(statement.substr(name_at, name_end - name_at));
    objects[type + " " + name] = std::string(statement);
    if (type == "table" && !statement.ends_with("WITHOUT ROWID")) {
      int unique = 0;
      for (std::size_t u = statement.find("UNIQUE"); u != std::string_view::npos;
           u = statement.find("UNIQUE", u + 1)) {
        objects["index sqlite_autoindex_" + name + "_" + std::to_string(++unique)] = "";
      }
    }
    at = end == std::string_view::npos ? end : schema.find("CREATE ", end);
  }
  return objects;
}

std::string SchemaOfVersion(std::int64_t version) {
  if (version >= kSchemaVersion) return kSchema;
  std::string schema = kSchemaVersion1;
  if (version >= 2) schema += kFameTable;
  if (version >= 3) schema += kGoneTable;
  return schema;
}

// Version 1, as it was written.
const char* const kSchemaVersion1 = R"(
CREATE TABLE runs (
  id INTEGER PRIMARY KEY,
  time TEXT NOT NULL,
  reset_date TEXT NOT NULL,
  week TEXT NOT NULL,
  month TEXT NOT NULL,
  year TEXT NOT NULL,
  users INTEGER NOT NULL,
  counter_a INTEGER NOT NULL,
  counter_a_at_reset INTEGER NOT NULL,
  ranked_count INTEGER NOT NULL,
  ranked_count_at_reset INTEGER NOT NULL,
  online_minutes INTEGER NOT NULL,
  online_minutes_at_reset INTEGER NOT NULL,
  counter_c INTEGER NOT NULL,
  counter_c_at_reset INTEGER NOT NULL,
  counter_b INTEGER NOT NULL,
  counter_b_at_reset INTEGER NOT NULL
);
CREATE TABLE boards (
  id INTEGER PRIMARY KEY,
  list TEXT NOT NULL,
  counter TEXT NOT NULL,
  kind TEXT NOT NULL,
  UNIQUE (list, counter, kind)
);
CREATE TABLE names (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE
);
CREATE TABLE places (
  run INTEGER NOT NULL,
  board INTEGER NOT NULL,
  place INTEGER NOT NULL,
  name INTEGER NOT NULL,
  value INTEGER NOT NULL,
  PRIMARY KEY (run, board, place)
) WITHOUT ROWID;
CREATE VIEW tables (run, list, counter, kind, place, name, value) AS
  SELECT p.run, b.list, b.counter, b.kind, p.place, n.name, p.value
  FROM places p JOIN boards b ON b.id = p.board JOIN names n ON n.id = p.name;
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  ordinal INTEGER NOT NULL
);
CREATE TABLE counters (
  run INTEGER NOT NULL,
  user INTEGER NOT NULL,
  calls INTEGER NOT NULL,
  messages INTEGER NOT NULL,
  uploads INTEGER NOT NULL,
  downloads INTEGER NOT NULL,
  minutes INTEGER NOT NULL,
  PRIMARY KEY (run, user)
) WITHOUT ROWID;
CREATE TABLE periods (
  kind TEXT NOT NULL,
  id TEXT NOT NULL,
  first_run INTEGER NOT NULL,
  last_run INTEGER NOT NULL,
  PRIMARY KEY (kind, id)
) WITHOUT ROWID;
)";

const char* const kFameTable = R"(
CREATE TABLE fame (
  kind TEXT NOT NULL,
  period TEXT NOT NULL,
  list TEXT NOT NULL,
  counter TEXT NOT NULL,
  place INTEGER NOT NULL,
  name TEXT NOT NULL,
  value INTEGER NOT NULL
);
)";

// A month or year is closed once a later run fell outside it: its last run is not the last.
const char* const kFillFame = R"(
INSERT INTO fame (kind, period, list, counter, place, name, value)
SELECT p.kind, p.id, t.list, t.counter, t.place, t.name, t.value
FROM periods p JOIN tables t ON t.run = p.last_run AND t.kind = p.kind
WHERE p.kind IN ('month', 'year') AND t.place <= 3
  AND p.last_run < (SELECT max(id) FROM runs)
ORDER BY p.last_run, p.kind = 'year', t.list, t.place;
)";

const char* const kGoneTable = R"(
CREATE TABLE gone (
  run INTEGER NOT NULL,
  user INTEGER NOT NULL,
  PRIMARY KEY (run, user)
) WITHOUT ROWID;
)";

// Each kept run against the kept run before it: a user there and not here is gone here.
const char* const kFillGone = R"(
INSERT INTO gone (run, user)
SELECT k.next, c.user
FROM (SELECT run, lead(run) OVER (ORDER BY run) AS next FROM (SELECT DISTINCT run FROM counters)) k
JOIN counters c ON c.run = k.run
WHERE k.next IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM counters d WHERE d.run = k.next AND d.user = c.user);
)";

}  // namespace history::internal
