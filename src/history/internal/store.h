// SPDX-License-Identifier: MIT
// The history's connection and the stops its failures end in: every statement is prepared and
// run through here, so that a failure always names the database and says what SQLite said.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "dosenv/run_end.h"
#include "history/internal/sqlite.h"

namespace history::internal {

class ChangesReader;

// What a failure stops: reading the history (a damaged file reads as damaged) or writing it.
enum class Phase : std::uint8_t { kReading, kWriting };

class Store {
 public:
  explicit Store(std::string path);
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();

  const std::string& path() const { return path_; }
  Database& db() { return db_; }
  const Database& db() const { return db_; }

  [[noreturn]] void Fail(dosenv::StopKind kind, std::string where) const;
  // A failed read: what SQLite found decides the stop (not a database, damaged, or other).
  [[noreturn]] void ReadFailed(int result) const;
  // A failed write: SQLite's words, the transaction given back.
  [[noreturn]] void WriteFailed();
  [[noreturn]] void Failed(Phase phase, int result) {
    if (phase == Phase::kReading) ReadFailed(result);
    WriteFailed();
  }

  // No statement runs longer than this: a file whose data or queries would keep the run busy
  // for ever is given up, its stop saying why. Each statement's time starts when it is run.
  static constexpr std::chrono::seconds kStatementLimit{60};
  // Installs the limit on the open connection.
  void LimitStatements();
  // Makes the connection a file's that is data only: no schema of anyone else's runs functions
  // or triggers, and SQL cannot damage the file; waits `busy_ms` for another program's lock.
  void Guard(int busy_ms);
  // A connection of its own that only reads, for a thread of its own, in a read transaction.
  void OpenReader();

  // The runs' changes as this connection reads them; CloseBlobs lets go of the blobs it holds
  // open, as a write to the table needs.
  ChangesReader& changes();
  void CloseBlobs();

  // A statement that is ready, or the stop of its phase.
  Statement Prepare(std::string_view sql, Phase phase);
  void Exec(const char* sql, Phase phase);
  // Steps a statement without results and resets it for the next use.
  void Run(Statement& statement, Phase phase);
  // Runs a query, handing each row on.
  void ForEachRow(std::string_view sql, const std::function<void(Statement&)>& bind,
                  const std::function<void(const Statement&)>& row, Phase phase = Phase::kReading);
  // The first column of a query's one row; `otherwise` when it has none or it is null.
  std::int64_t Scalar(std::string_view sql, const std::function<void(Statement&)>& bind = nullptr,
                      std::int64_t otherwise = 0, Phase phase = Phase::kReading);

 private:
  void StartClock() { deadline_ = std::chrono::steady_clock::now() + kStatementLimit; }
  static int PastTheLimit(void* store);

  // Each query's statement, prepared once: a night asks some queries over and over, and the
  // schema's view makes preparing them cost more than running them.
  Statement& Cached(std::string_view sql, Phase phase);

  std::string path_;
  Database db_;
  std::map<std::string, Statement, std::less<>> cached_;
  std::unique_ptr<ChangesReader> changes_;  // last: its blobs go before the connection
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
  bool timed_out_ = false;
};

}  // namespace history::internal
