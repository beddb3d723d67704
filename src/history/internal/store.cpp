// SPDX-License-Identifier: MIT
// The history's connection and its stops.
#include "history/internal/store.h"

#include <sqlite3.h>

#include <optional>
#include <string>
#include <utility>

#include "history/internal/changes_reader.h"

namespace history::internal {

using dosenv::StopKind;

// Runs the history's SQL on one connection and turns a failed statement into the end of the run.
// Prepare, Exec, Run and ForEachRow pass a bad result to Failed, whose phase picks the read or the
// write stop. The last three also restart a deadline that SQLite's progress handler checks, so a
// slow statement comes back as an ordinary error and timed_out_ changes the stop's words.
Store::Store(std::string path) : path_(std::move(path)) {}
// Defined here, where ChangesReader is a complete type, as its unique_ptr needs.
Store::~Store() = default;

ChangesReader& Store::changes() {
  if (!changes_) changes_ = std::make_unique<ChangesReader>(*this);
  return *changes_;
}

void Store::CloseBlobs() { changes_.reset(); }

void Store::Fail(StopKind kind, std::string where) const {
  dosenv::EndRun(kind, path_, std::nullopt, std::move(where));
}

void Store::Guard(int busy_ms) {
  sqlite3_db_config(db_.handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_.handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db_.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  LimitStatements();
  sqlite3_busy_timeout(db_.handle(), busy_ms);
}

void Store::OpenReader() {
  // NOMUTEX leaves out SQLite's own locking, so only one thread at a time may use this connection.
  if (db_.Open(path_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW) !=
      SQLITE_OK) {
    Fail(StopKind::kHistoryNotOpened, db_.Message());
  }
  // The main connection holds its read lock already: nobody can be writing.
  Guard(1000);
  // It reads each part once, in order: a cache would hold what is never read again.
  Exec("PRAGMA cache_size = -256", Phase::kReading);
  // A plain BEGIN is deferred: the read lock comes with the first query and then lasts as long as
  // the transaction.
  Exec("BEGIN", Phase::kReading);
}

void Store::LimitStatements() {
  // Asked every few thousand steps of SQLite's machine, which costs next to nothing.
  sqlite3_progress_handler(db_.handle(), 4096, &Store::PastTheLimit, this);
}

int Store::PastTheLimit(void* store) {
  auto* self = static_cast<Store*>(store);
  if (std::chrono::steady_clock::now() < self->deadline_) return 0;
  self->timed_out_ = true;
  // Anything but zero makes SQLite abandon the statement with SQLITE_INTERRUPT.
  return 1;
}

void Store::ReadFailed(int result) const {
  if (timed_out_) {
    Fail(StopKind::kHistoryNotOpened,
         "a query ran for more than " + std::to_string(kStatementLimit.count()) + " seconds");
  }
  // The low byte is the primary code: the extended 267 (11 + 256) counts as SQLITE_CORRUPT, 11.
  switch (result & 0xFF) {
    case SQLITE_NOTADB: Fail(StopKind::kHistoryNotDatabase, db_.Message());
    case SQLITE_CORRUPT: Fail(StopKind::kHistoryDamaged, db_.Message());
    default: Fail(StopKind::kHistoryNotOpened, db_.Message());
  }
}

void Store::WriteFailed() {
  // Taken before the ROLLBACK, which would replace SQLite's message with its own.
  std::string words = timed_out_ ? "a statement ran for more than " +
                                       std::to_string(kStatementLimit.count()) + " seconds"
                                 : db_.Message();
  db_.Exec("ROLLBACK");
  Fail(StopKind::kHistoryNotWritten, std::move(words));
}

Statement Store::Prepare(std::string_view sql, Phase phase) {
  Statement statement(db_, sql);
  if (!statement.ok()) Failed(phase, statement.prepare_result());
  return statement;
}

void Store::Exec(const char* sql, Phase phase) {
  StartClock();
  const int result = db_.Exec(sql);
  if (result != SQLITE_OK) Failed(phase, result);
}

void Store::Run(Statement& statement, Phase phase) {
  StartClock();
  const int result = statement.Step();
  // A row counts as a failure too, so this suits only statements that return none.
  if (result != SQLITE_DONE) Failed(phase, result);
  statement.Reset();
}

Statement& Store::Cached(std::string_view sql, Phase phase) {
  auto found = cached_.find(sql);
  // Map nodes stay where they are, so references handed out earlier survive later insertions.
  if (found == cached_.end()) found = cached_.emplace(std::string(sql), Prepare(sql, phase)).first;
  return found->second;
}

void Store::ForEachRow(std::string_view sql, const std::function<void(Statement&)>& bind,
                       const std::function<void(const Statement&)>& row, Phase phase) {
  // The same SQL shares one statement, so `row` must not run this query again while it is being
  // stepped.
  Statement& statement = Cached(sql, phase);
  // Reset however the rows end, for the statement's next use and the transaction's end.
  struct Resetting {
    Statement& statement;
    ~Resetting() { statement.Reset(); }
  } resetting{statement};
  if (bind) bind(statement);
  // One deadline covers the whole query, including the time spent in `row`.
  StartClock();
  int result = 0;
  while ((result = statement.Step()) == SQLITE_ROW) row(statement);
  if (result != SQLITE_DONE) Failed(phase, result);
}

std::int64_t Store::Scalar(std::string_view sql, const std::function<void(Statement&)>& bind,
                           std::int64_t otherwise, Phase phase) {
  std::int64_t value = otherwise;
  ForEachRow(
      sql, bind,
      [&](const Statement& s) {
        // An aggregate such as max(id) over an empty table still yields one row, holding NULL,
        // which leaves `otherwise` in place.
        if (!s.IsNull(0)) value = s.Int(0);
      },
      phase);
  return value;
}

}  // namespace history::internal
