// SPDX-License-Identifier: MIT
// Opening the history: the file, the connection, and the checks before anything of it is used.
// Every night checks the file's kind, its schema (nothing in it but this program's tables,
// indexes and views: no trigger or view of anyone else's runs), and the seal the last run left;
// the whole file (PRAGMA integrity_check) when the seal does not hold, which is when another
// program wrote the file, a night was rolled back or the file was replaced, and on the night a
// month begins. Every part of the users' state a night reads carries a checksum of its own.
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <system_error>

#include "history/internal/schema.h"
#include "history/internal/sqlite_history.h"

namespace history {
namespace internal {

using dosenv::StopKind;

namespace {

SchemaObjects ObjectsOf(const Database& db) {
  SchemaObjects objects;
  Statement s(db, "SELECT type, name, ifnull(sql, '') FROM sqlite_master");
  while (s.ok() && s.Step() == SQLITE_ROW) {
    objects[std::string(s.Text(0)) + " " + std::string(s.Text(1))] = std::string(s.Text(2));
  }
  return objects;
}

// SQLite's own statistics, which ANALYZE in the sqlite3 shell adds, only guide its plans.
bool IsSqlitesOwn(const std::string& object) {
  return object == "table sqlite_stat1" || object == "table sqlite_stat4";
}

}  // namespace

namespace {

// A new history is made whole beside its path and linked there only then: a run stopped while
// it makes one leaves no file at the path, so that a file there is always somebody's.
void MakeWhole(const Store& store, const std::filesystem::path& path) {
  std::random_device random;
  const std::filesystem::path made =
      path.parent_path() /
      (".velmoran-new-" + std::to_string(random()) + "-" + path.filename().string());
  {
    Database db;
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    std::string sql = "PRAGMA page_size = 16384; BEGIN; " + std::string(kSchema) +
                      "INSERT INTO seal (counter, next_user) VALUES (0, 1); "
                      "PRAGMA application_id = " +
                      std::to_string(kApplicationId) +
                      "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT;";
    if (db.Open(made.string(), flags) != SQLITE_OK || db.Exec(sql.c_str()) != SQLITE_OK) {
      std::string words = db.Message();
      std::error_code ignored;
      std::filesystem::remove(made, ignored);
      store.Fail(StopKind::kHistoryNotWritten, std::move(words));
    }
  }
  std::error_code error;
  // Another run may have made one meanwhile: its history is taken, this one let go.
  std::filesystem::create_hard_link(made, path, error);
  const std::error_code link_error = error;
  std::filesystem::remove(made, error);
  if (link_error && link_error != std::errc::file_exists) {
    store.Fail(StopKind::kHistoryNotWritten, link_error.message());
  }
}

}  // namespace

void SqliteHistory::OpenConnection() {
  std::error_code error;
  const std::filesystem::path path(settings_.path);
  const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path, error));
  if (exists && std::filesystem::is_regular_file(path, error) &&
      std::filesystem::file_size(path, error) == 0) {
    store_.Fail(StopKind::kHistoryNotDatabase,
                "an empty file; a history is made only where there is no file");
  }
  if (!exists) {
    // A new history's folder is made at its first run; only the last folder of the path, so
    // that a mistyped path is not built up.
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty() && !std::filesystem::exists(folder, error)) {
      std::filesystem::create_directory(folder, error);
    }
    MakeWhole(store_, path);
  }
  // The connection is used by one thread alone: without SQLite's mutexes each call costs less.
  // A link is never followed to where the database is opened.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
  Database& db = store_.db();
  if (db.Open(settings_.path, flags) != SQLITE_OK) {
    store_.Fail(StopKind::kHistoryNotOpened, db.Message());
  }
  // A file is data, never code.
  store_.Guard(static_cast<int>(settings_.busy_timeout_ms));
  // The default rollback journal, synced at every commit: a night is there whole or not at all.
  store_.Exec("PRAGMA synchronous = FULL", Phase::kReading);
  // What a night deletes is zeroed where that costs no more writing (Debian's SQLite zeroes
  // every page it frees, which would write, and first journal, each part let go).
  store_.Exec("PRAGMA secure_delete = FAST", Phase::kReading);
  // A night's writes (a few megabytes on a big board) stay in the cache until the commit: a
  // spill on the way would sync the journal once more. Up to 1,024 pages, so a night that
  // changes every user of a huge board still spills rather than grows without end.
  store_.Exec("PRAGMA cache_spill = 1024", Phase::kReading);
}

void SqliteHistory::BeginReading() { store_.Exec("BEGIN", Phase::kReading); }

void SqliteHistory::CheckKind() {
  const std::int64_t application_id = store_.Scalar("PRAGMA application_id");
  if (application_id != kApplicationId) {
    store_.Fail(StopKind::kHistoryNotDatabase,
                "an SQLite database of another program (application id " +
                    std::to_string(application_id) + ")");
  }
  version_ = store_.Scalar("PRAGMA user_version");
  if (version_ > kSchemaVersion) {
    store_.Fail(StopKind::kHistoryTooNew, "schema " + std::to_string(version_) +
                                              ", this program knows " +
                                              std::to_string(kSchemaVersion));
  }
  if (version_ < kOldestSchemaVersion) {
    store_.Fail(StopKind::kHistoryNotDatabase, "schema " + std::to_string(version_));
  }
}

// The file holds what a history of its version holds, no more and no less, as SQLite keeps
// it: a table, index or view of another's, or a trigger, is refused before anything is read.
void SqliteHistory::CheckSchema() {
  SchemaObjects expected;
  if (version_ == kSchemaVersion) {
    expected = OwnSchemaObjects();
  } else {
    // An older version's, which only a migration meets: made in an empty database.
    Database expected_db;
    if (expected_db.Open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK ||
        expected_db.Exec(SchemaOfVersion(version_).c_str()) != SQLITE_OK) {
      store_.Fail(StopKind::kHistoryNotOpened, expected_db.Message());
    }
    expected = ObjectsOf(expected_db);
  }
  SchemaObjects found;
  store_.ForEachRow(
      "SELECT type, name, ifnull(sql, '') FROM sqlite_master", nullptr, [&](const Statement& s) {
        found[std::string(s.Text(0)) + " " + std::string(s.Text(1))] = std::string(s.Text(2));
      });
  for (const auto& [object, sql] : found) {
    if (IsSqlitesOwn(object)) continue;
    const auto known = expected.find(object);
    if (known == expected.end()) {
      store_.Fail(StopKind::kHistoryNotDatabase, object + " is not a history's");
    }
    if (known->second != sql) {
      store_.Fail(StopKind::kHistoryNotDatabase, object + " is not as a history has it");
    }
  }
  for (const auto& [object, sql] : expected) {
    if (!found.contains(object)) store_.Fail(StopKind::kHistoryNotDatabase, "no " + object);
  }
}

bool SqliteHistory::SealHolds() {
  if (version_ < kSchemaVersion) return false;
  const std::optional<std::uint32_t> counter = FileChangeCounter(store_.db());
  return counter && store_.Scalar("SELECT counter FROM seal", nullptr, -1) ==
                        static_cast<std::int64_t>(*counter);
}

void SqliteHistory::CheckWhole() {
  std::string finding;
  store_.ForEachRow("PRAGMA integrity_check(1)", nullptr, [&](const Statement& s) {
    if (finding.empty()) finding = std::string(s.Text(0));
  });
  if (finding != "ok") store_.Fail(StopKind::kHistoryDamaged, finding);
}

void SqliteHistory::Open() {
  OpenConnection();
  BeginReading();
  CheckKind();
  CheckSchema();
  bool checked = false;
  if (!SealHolds()) {
    CheckWhole();
    checked = true;
  }
  if (version_ < kSchemaVersion) {
    store_.Exec("COMMIT", Phase::kReading);
    Migrate();
    store_.Exec("BEGIN", Phase::kReading);
  }
  ReadWhereTonightStands();
  // A month's first night checks the whole file: a fault where no night reads still shows
  // within a month.
  if (!checked && !continuing_[1] && base_) CheckWhole();
  ReadPeriods();
  ReadFame();
  ReadNights();
}

}  // namespace internal

std::unique_ptr<History> History::Open(const model::HistorySettings& settings,
                                       const model::RunMoment& now, std::vector<ListKey> lists,
                                       const ranking::ExclusionList& exclusions) {
  auto history =
      std::make_unique<internal::SqliteHistory>(settings, now, std::move(lists), exclusions);
  history->Open();
  return history;
}

}  // namespace history
