// SPDX-License-Identifier: MIT
// Nights for the history's tests.
#include "history_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "history/periods.h"

namespace history_test {

void Fill(Night& night, const std::vector<BoardUser>& users) {
  night.standings = ranking::StandingsFor(night.lists);
  night.log.Clear();
  for (const BoardUser& user : users) {
    model::User record;
    record.name = user.name;
    record.counters.ranked_count = user.calls;
    record.counters.counter_a = user.messages;
    record.counters.counter_b = user.uploads;
    record.counters.counter_c = user.downloads;
    record.counters.online_minutes = user.minutes;
    model::AddToTotals(night.standings.totals, record.counters);
    if (user.rank == history::RankAs::kName) {
      ranking::OfferToEveryTable(night.standings, record.name, record.counters, night.exclusions);
    } else if (user.rank == history::RankAs::kSysOp) {
      const std::string name = user.name + " (SysOp)";
      ranking::OfferToEveryTable(night.standings, name, record.counters, night.exclusions);
    }
    night.log.Add(record, user.rank);
  }
}

model::RunTime At(const char* text) {
  const auto time = history::ParseTimeText(text);
  EXPECT_TRUE(time.has_value()) << text;
  return time.value_or(model::RunTime{});
}

std::optional<dosenv::Stop> StopOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const dosenv::Stop& stop) {
    return stop;
  }
  return std::nullopt;
}

NightResult RunNight(const std::string& path, const char* time, const std::vector<BoardUser>& users,
                     const std::vector<model::TopList>& lists, model::WeekStart start,
                     const std::vector<std::string>& exclusions, const std::string& race_list) {
  NightResult result;
  Night night;
  night.lists = lists;
  for (const std::string& line : exclusions) night.exclusions.Add(line);
  Fill(night, users);
  result.stop = StopOf([&] {
    auto history = history::History::Open({.path = path, .week_start = start}, At(time));
    result.view = history->View(night.Tonight(At(time)), race_list);
    history->Record(night.Tonight(At(time)), result.view);
  });
  return result;
}

std::vector<std::string> Query(const std::string& path, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  // Read-write, though it only reads: a journal a killed run left is rolled back first, as the
  // history's next run does, which a read-only connection cannot do.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db);
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  } else {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      rows.emplace_back(text == nullptr ? "NULL" : reinterpret_cast<const char*>(text));
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

bool Execute(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  sqlite3_close(db);
  return ok;
}

std::string Show(const model::TopTable& table) {
  std::string out;
  for (const model::TopPlace& place : table) {
    if (place.name.empty()) continue;
    if (!out.empty()) out += ' ';
    out += place.name.str() + "=" + std::to_string(place.value);
  }
  return out;
}

const model::TopTable& OpenTable(const model::HistoryView& view, model::PeriodKind kind,
                                 const std::string& list) {
  static const model::TopTable kNone{};
  for (const model::PeriodStandings& period : view.open) {
    if (period.span.kind != kind) continue;
    for (const model::RunTable& table : period.tables) {
      if (table.list == list) return table.places;
    }
  }
  ADD_FAILURE() << "no open table of " << list;
  return kNone;
}

}  // namespace history_test
