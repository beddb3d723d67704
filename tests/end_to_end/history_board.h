// SPDX-License-Identifier: MIT
// What the end-to-end tests of the history share: the small board's users as a night has them,
// a night's run under a frozen clock of its own, the figures' movement of a user, the database
// read back with SQLite, and another program that holds the database.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "end_to_end/board_fixture.h"

struct sqlite3;

namespace end_to_end {

// The SysOp and two users, Ann Lee and Bo Ek, with tonight's calls.
void PutUsersOfTheNight(const Board& board, std::int32_t ann_calls, std::int32_t bo_calls);

// A night's run at `clock_at` (in the run's TZ, UTC unless `environment` sets another), the
// SysOp left out, its figures in figures.json unless `environment` names another file.
RunResult RunNight(const Board& board, const std::string& clock_at,
                   std::vector<std::string> environment = {});

// What the figures say of the first place `name` holds (the run's own all-time table): its
// movement and places, as "\"up\", \"places\": 1", "\"same\"" or "null".
std::string MovementOf(const std::string& figures, const std::string& name);

// The first column of every row that `sql` gives on the database at `path`, read-only.
std::vector<std::string> QueryHistory(const fs::path& path, const std::string& sql);

// Another program that holds the database at `path` in a transaction, as a sqlite3 shell does:
// "BEGIN EXCLUSIVE" keeps any other connection from reading or writing it, "BEGIN IMMEDIATE"
// from writing it. Held until the object goes.
class HistoryHolder {
 public:
  HistoryHolder(const fs::path& path, const char* begin);
  HistoryHolder(const HistoryHolder&) = delete;
  HistoryHolder& operator=(const HistoryHolder&) = delete;
  ~HistoryHolder();
  bool holding() const { return holding_; }

 private:
  sqlite3* db_ = nullptr;
  bool holding_ = false;
};

// Every file and folder below the run folder, a file with its size and its bytes' hash, in the
// order of the names: what a step that must write nothing leaves as it was.
std::vector<std::string> EveryFileOf(const Board& board);

}  // namespace end_to_end
