// SPDX-License-Identifier: MIT
// Nights for the history's tests: boards of a few users made in code, ranked as the driver
// ranks them, opened, viewed and recorded at a moment the test chooses, and the database read
// back with SQLite itself.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dosenv/run_end.h"
#include "history/history.h"
#include "model/history.h"
#include "model/top_list.h"
#include "ranking/exclusion_list.h"
#include "ranking/user_tally.h"

namespace history_test {

struct BoardUser {
  std::string name;
  std::int32_t calls = 0;
  std::int32_t messages = 0;
  std::int32_t uploads = 0;
  std::int32_t downloads = 0;
  std::int32_t minutes = 0;
  history::RankAs rank = history::RankAs::kName;
};

// The run's own list in these tests: parameter 2 "C:\BBS\TOP".
inline constexpr const char* kOwnKey = "C:\\BBS\\TOP";

// A list of the settings, its key made as the settings make it.
model::TopList List(model::Counter counter, const std::string& bulletin);

// Everything one night hands the history, owned.
struct Night {
  model::ResetDateRecord reset;
  std::vector<model::TopList> lists;
  ranking::ExclusionList exclusions;
  ranking::Standings standings;

  history::Tonight Tonight() const {
    return {.reset_date = reset,
            .totals = standings.totals,
            .standings = standings,
            .lists = lists,
            .own_key = kOwnKey};
  }
};

// Ranks the users as the driver does, each at his record (his index), and hands each to the
// history as the scan does.
void Fill(Night& night, const std::vector<BoardUser>& users, history::History* history);

// "2026-12-24 03:00:00" as a RunTime, and as a moment of a clock without time zone.
model::RunTime At(const char* text);
model::RunMoment MomentAt(const char* text);

struct NightResult {
  std::optional<dosenv::Stop> stop;
  model::HistoryView view;
};

// Opens the history, views tonight and records it; a stop on the way is caught and given.
NightResult RunNight(const std::string& path, const char* time, const std::vector<BoardUser>& users,
                     const std::vector<model::TopList>& lists = {},
                     model::WeekStart start = model::WeekStart::kMonday,
                     const std::vector<std::string>& exclusions = {},
                     const std::string& race_list = "");
// The same at a moment of the test's choosing.
NightResult RunNightAt(const std::string& path, const model::RunMoment& moment,
                       const std::vector<BoardUser>& users,
                       const std::vector<model::TopList>& lists = {},
                       const std::string& race_list = "");
NightResult RunNightAt(const std::string& path, const model::RunMoment& moment,
                       const std::vector<BoardUser>& users,
                       const std::vector<model::TopList>& lists, model::WeekStart start,
                       const std::vector<std::string>& exclusions, const std::string& race_list);

// The stop `body` ends with, if any.
std::optional<dosenv::Stop> StopOf(const std::function<void()>& body);

// The first column of every row of a query on the database, as text ("NULL" for a null),
// after SQLite has rolled back what a killed run left half written.
std::vector<std::string> Query(const std::string& path, const std::string& sql);
// Every column of every row, joined by "|" as the sqlite3 shell prints them ("" for a null).
std::vector<std::string> Rows(const std::string& path, const std::string& sql);
// Runs statements; false with a test failure when SQLite refuses.
bool Execute(const std::string& path, const std::string& sql);

// A table's names and values, "Ann Lee=5 Bo Ek=3".
std::string Show(const model::TopTable& table);
// The movements of a table's places, "same up1 new -": one word a place that holds a user.
std::string Moves(const model::RunTable& table);
// The table of `list` in the open period of `kind`.
const model::TopTable& OpenTable(const model::HistoryView& view, model::PeriodKind kind,
                                 const std::string& list = kOwnKey);

}  // namespace history_test
