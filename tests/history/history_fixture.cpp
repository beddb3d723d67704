// SPDX-License-Identifier: MIT
// Nights for the history's tests.
#include "history_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "history/periods.h"
#include "platform/clock.h"

namespace history_test {

// The key comes from the program's own ListKeyOf, so a test names a list by its bulletin alone.
// Texts and periods stay empty.
model::TopList List(model::Counter counter, const std::string& bulletin) {
  return {.counter = counter,
          .bulletin = bulletin,
          .key = model::ListKeyOf(bulletin),
          .texts = {},
          .periods = {}};
}

// Gives the same users to the night's standings and, unless `history` is null, to the history, so
// both work from the same counters. A user's index in `users` becomes his record number, which
// keeps two users of one name apart.
void Fill(Night& night, const std::vector<BoardUser>& users, history::History* history) {
  // Built from night.lists, so the lists must be set before this call; standings from an earlier
  // call are replaced.
  night.standings = ranking::StandingsFor(night.lists);
  for (std::size_t i = 0; i < users.size(); ++i) {
    const BoardUser& user = users[i];
    model::User record;
    record.name = user.name;
    record.record = static_cast<std::uint32_t>(i);
    record.counters.ranked_count = user.calls;
    record.counters.counter_a = user.messages;
    record.counters.counter_b = user.uploads;
    record.counters.counter_c = user.downloads;
    record.counters.online_minutes = user.minutes;
    // Added before the rank is looked at, so a user who is offered to no table still counts in the
    // totals.
    model::AddToTotals(night.standings.totals, record.counters);
    if (user.rank == history::RankAs::kName) {
      ranking::OfferToEveryTable(night.standings, record.name, record.counters, night.exclusions,
                                 record.record);
    } else if (user.rank == history::RankAs::kSysOp) {
      // Only the tables get the name with the suffix, as "Bo Ek (SysOp)"; the history takes the
      // plain name with the rank beside it.
      const std::string name = user.name + " (SysOp)";
      ranking::OfferToEveryTable(night.standings, name, record.counters, night.exclusions,
                                 record.record);
    }
    if (history == nullptr) continue;
    history->Take(
        {.record = record.record,
         .name = user.name,
         .counters = {user.calls, user.messages, user.uploads, user.downloads, user.minutes},
         .rank = user.rank,
         .counted = true});
  }
}

// A text that does not parse fails the test but does not end it: the caller goes on with a default
// time.
model::RunTime At(const char* text) {
  const auto time = history::ParseTimeText(text);
  EXPECT_TRUE(time.has_value()) << text;
  return time.value_or(model::RunTime{});
}

// Takes the text as local time and as UTC alike, with offset 0, so results do not depend on the
// machine's time zone.
model::RunMoment MomentAt(const char* text) {
  const model::RunTime local = At(text);
  const platform::LocalDateTime date{.year = local.year,
                                     .month = local.month,
                                     .day = local.day,
                                     .hours = 0,
                                     .minutes = 0,
                                     .seconds = 0};
  // Whole days first, then the time of day in seconds: 03:00:00 adds 10800 and 22:00:00 adds
  // 79200.
  return {.local = local,
          .utc = platform::DaysSince1970(date) * 86400 + std::int64_t{local.hour} * 3600 +
                 std::int64_t{local.minute} * 60 + local.second,
          .utc_offset = 0};
}

// Catches a Stop only; any other exception passes through to the test. An empty result means
// `body` did not throw.
std::optional<dosenv::Stop> StopOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const dosenv::Stop& stop) {
    return stop;
  }
  return std::nullopt;
}

// A Stop from any step skips the steps after it and lands in result.stop. If it comes before the
// view is assigned, result.view stays default; if Record throws it, the view is there to look at.
// The history is local to the lambda, so it is gone before a test reads the file.
NightResult RunNightAt(const std::string& path, const model::RunMoment& moment,
                       const std::vector<BoardUser>& users,
                       const std::vector<model::TopList>& lists, model::WeekStart start,
                       const std::vector<std::string>& exclusions, const std::string& race_list) {
  NightResult result;
  Night night;
  night.lists = lists;
  for (const std::string& line : exclusions) night.exclusions.Add(line);
  result.stop = StopOf([&] {
    // The wait is short, so a test that holds the database locked gets its stop soon.
    auto history =
        history::History::Open({.path = path, .week_start = start, .busy_timeout_ms = 200}, moment,
                               history::ListsOf(kOwnKey, night.lists), night.exclusions);
    Fill(night, users, history.get());
    // Viewed before the night is recorded, since Record takes this same view.
    result.view = history->View(night.Tonight(), race_list);
    history->Record(night.Tonight(), result.view);
  });
  return result;
}

NightResult RunNight(const std::string& path, const char* time, const std::vector<BoardUser>& users,
                     const std::vector<model::TopList>& lists, model::WeekStart start,
                     const std::vector<std::string>& exclusions, const std::string& race_list) {
  return RunNightAt(path, MomentAt(time), users, lists, start, exclusions, race_list);
}

NightResult RunNightAt(const std::string& path, const model::RunMoment& moment,
                       const std::vector<BoardUser>& users,
                       const std::vector<model::TopList>& lists, const std::string& race_list) {
  return RunNightAt(path, moment, users, lists, model::WeekStart::kMonday, {}, race_list);
}

namespace {

// Each row of `sql` on the database, as `row` makes it of the statement.
std::vector<std::string> EachRow(const std::string& path, const std::string& sql,
                                 std::string (*row)(sqlite3_stmt*)) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  // Read-write, though it only reads: a journal a killed run left is rolled back first, as the
  // history's next run does, which a read-only connection cannot do.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, so the message can be read from
    // it and it still has to be closed. Without the create flag, a missing file ends here instead
    // of becoming an empty database.
    ADD_FAILURE() << sqlite3_errmsg(db);
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  // Prepares only the first statement of `sql`; any text after it is not run.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  } else {
    int result = 0;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) rows.push_back(row(statement));
    // The rows read before an error are still returned, beside the failure.
    if (result != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  }
  // The statement goes first, because sqlite3_close refuses a connection that still has one.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

// SQLite gives a null pointer for an SQL NULL, which becomes the text in `null`. Other text is
// copied, as SQLite's own buffer does not outlast the next step.
std::string ColumnText(sqlite3_stmt* statement, int column, const char* null) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text == nullptr ? null : reinterpret_cast<const char*>(text);
}

}  // namespace

// Returns the first column only, with an SQL NULL as "NULL".
std::vector<std::string> Query(const std::string& path, const std::string& sql) {
  return EachRow(path, sql, [](sqlite3_stmt* s) { return ColumnText(s, 0, "NULL"); });
}

// Joins the columns with bars, as in "2026-11|2". An SQL NULL shows as nothing, just like an empty
// text.
std::vector<std::string> Rows(const std::string& path, const std::string& sql) {
  return EachRow(path, sql, [](sqlite3_stmt* s) {
    std::string out;
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
      if (c > 0) out += '|';
      out += ColumnText(s, c, "");
    }
    return out;
  });
}

// Runs every statement in `sql` up to the first error, and creates the database if there is no
// file.
bool Execute(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  sqlite3_close(db);
  return ok;
}

// Places without a user are left out, so a table may read "Bo Ek=7 Ann Lee=4" and an empty one "".
std::string Show(const model::TopTable& table) {
  std::string out;
  for (const model::TopPlace& place : table) {
    if (!model::HoldsUser(place)) continue;
    if (!out.empty()) out += ' ';
    out += place.name.str() + "=" + std::to_string(place.value);
  }
  return out;
}

// Skips the same places as Show, so the words pair up with its entries in order, as in "same up2
// new".
std::string Moves(const model::RunTable& table) {
  using Kind = model::Movement::Kind;
  std::string out;
  for (std::size_t place = 0; place < model::kTopPlaces; ++place) {
    if (!model::HoldsUser(table.places[place])) continue;
    const model::Movement& m = table.movement[place];
    if (!out.empty()) out += ' ';
    switch (m.kind) {
      case Kind::kNone: out += "-"; break;
      case Kind::kNew: out += "new"; break;
      case Kind::kSame: out += "same"; break;
      case Kind::kUp: out += "up" + std::to_string(m.places); break;
      case Kind::kDown: out += "down" + std::to_string(m.places); break;
    }
  }
  return out;
}

// The reference points into `view`, which must outlive it.
const model::TopTable& OpenTable(const model::HistoryView& view, model::PeriodKind kind,
                                 const std::string& list) {
  // Static because it is returned by reference when nothing matches.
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
