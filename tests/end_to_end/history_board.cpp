// SPDX-License-Identifier: MIT
// The history's end-to-end tests' board, nights, figures and database.
#include "end_to_end/history_board.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "support/files.h"
#include "support/host_files.h"

namespace end_to_end {

// Helpers that drive a board through its nights and then read back what each one left. A test puts
// the users in place first, then runs the night, since the run counts what users.dat holds at that
// moment. Results come back as plain strings, so tests compare them with literals or with an
// earlier snapshot.
void PutUsersOfTheNight(const Board& board, std::int32_t ann_calls, std::int32_t bo_calls) {
  board.Put(Board::DataDir() / "users.dat",
            support::MakeUsersFile({{.name = "Siv Sysop", .ranked_count = 900},
                                    {.name = "Ann Lee", .ranked_count = ann_calls},
                                    {.name = "Bo Ek", .ranked_count = bo_calls}}));
}

RunResult RunNight(const Board& board, const std::string& clock_at,
                   std::vector<std::string> environment) {
  // Goes in front so that a VELMORAN_JSON from the caller comes later in the list and wins, as the
  // test with out/figures.json needs.
  environment.insert(environment.begin(), "VELMORAN_JSON=figures.json");
  return board.Run({"KESTRA.CFG", "BULLET", "/N"},
                   {.fake_time = true, .clock_at = clock_at, .environment = environment});
}

std::string MovementOf(const std::string& figures, const std::string& name) {
  const std::size_t at = figures.find("\"name\": \"" + name + "\"");
  if (at == std::string::npos) return "not there";
  // Cut at the entry's closing brace, so a place without a movement can't pick up the next one's.
  // An entry ending in "movement": "up", "places": 1} gives "up", "places": 1.
  const std::string place = figures.substr(at, figures.find('}', at) - at);
  const std::string key = "\"movement\": ";
  const std::size_t movement = place.find(key);
  return movement == std::string::npos ? "no movement" : place.substr(movement + key.size());
}

std::vector<std::string> QueryHistory(const fs::path& path, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << path << ": " << sqlite3_errmsg(db);
    // SQLite hands out a handle even when opening fails; it holds the message above and must still
    // be closed.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  }
  while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    // Copied at once, as SQLite's text pointer lasts only until the next step.
    rows.emplace_back(text == nullptr ? "NULL" : reinterpret_cast<const char*>(text));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

HistoryHolder::HistoryHolder(const fs::path& path, const char* begin) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << path << ": " << sqlite3_errmsg(db_);
    return;
  }
  holding_ = sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
  EXPECT_TRUE(holding_) << begin << ": " << sqlite3_errmsg(db_);
}

HistoryHolder::~HistoryHolder() {
  // Only a BEGIN that succeeded has a transaction to end.
  if (holding_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db_);
}

std::vector<std::string> EveryFileOf(const Board& board) {
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(board.run_dir())) {
    const std::string name = fs::relative(entry.path(), board.run_dir()).string();
    if (!entry.is_regular_file()) {
      files.push_back(name + "/");
      continue;
    }
    const std::string bytes = support::ReadFile(entry.path());
    // Tests find a file by its name and the colon, so keep that prefix.
    files.push_back(name + ": " + std::to_string(bytes.size()) + " bytes, hash " +
                    std::to_string(std::hash<std::string>{}(bytes)));
  }
  // Directory iteration has no set order; unsorted, two equal snapshots could differ.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace end_to_end
