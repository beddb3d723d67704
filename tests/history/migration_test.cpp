// SPDX-License-Identifier: MIT
// A history of each older schema, as a SysOp's database of that version holds it, opened by
// tonight's run: its runs, tables, hall of fame and users carried over into this version, the
// nights after it counted from them, and a migration that fails leaving the file as it was.
// The old schemas are frozen here as their programs wrote them, not taken from the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "history/history.h"
#include "history_fixture.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace history {
namespace {

using history_test::BoardUser;
using history_test::Moves;
using history_test::OpenTable;
using history_test::Query;
using history_test::Rows;
using history_test::RunNight;
using history_test::Show;
using model::PeriodKind;

// Version 1: every table but the hall of fame.
constexpr const char* kVersion1Tables = R"(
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

// Version 2 added the hall of fame.
constexpr const char* kVersion2Table = R"(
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

// Version 3 added who was missing from a kept run.
constexpr const char* kVersion3Table = R"(
CREATE TABLE gone (
  run INTEGER NOT NULL,
  user INTEGER NOT NULL,
  PRIMARY KEY (run, user)
) WITHOUT ROWID;
)";

// Four nights of one board, from Sunday 29 November to Wednesday 2 December 2026, the run's own
// list only. Two users are called Ann Lee (ordinals 0 and 1); Bo Ek is deleted after the second
// night; Kim Dahl is deleted after the third and another Kim Dahl made in his place, with fewer
// calls. The totals of each run differ in every column, so that none is taken for another.
// The week, month and year tables are each user's growth since the period's first run, as
// those versions counted it; a table on its period's first run is empty. November closed on
// the third night.
constexpr const char* kFourNights = R"(
INSERT INTO runs VALUES
  (1, '2026-11-29 03:00:00', '2026-01-01', '2026-11-23', '2026-11', '2026', 4,
   501, 401, 280, 201, 9001, 8001, 71, 61, 51, 41),
  (2, '2026-11-30 03:00:00', '2026-01-01', '2026-11-30', '2026-11', '2026', 4,
   502, 402, 295, 202, 9002, 8002, 72, 62, 52, 42),
  (3, '2026-12-01 03:00:00', '2026-01-01', '2026-11-30', '2026-12', '2026', 3,
   503, 403, 270, 203, 9003, 8003, 73, 63, 53, 43),
  (4, '2026-12-02 03:00:00', '2026-01-01', '2026-11-30', '2026-12', '2026', 3,
   504, 404, 228, 204, 9004, 8004, 74, 64, 54, 44);
INSERT INTO periods VALUES
  ('week', '2026-11-23', 1, 1), ('week', '2026-11-30', 2, 4), ('month', '2026-11', 1, 2),
  ('month', '2026-12', 3, 4), ('year', '2026', 1, 4);
INSERT INTO boards VALUES
  (1, 'C:\BBS\TOP', 'calls', 'all_time'), (2, 'C:\BBS\TOP', 'calls', 'week'),
  (3, 'C:\BBS\TOP', 'calls', 'month'), (4, 'C:\BBS\TOP', 'calls', 'year');
INSERT INTO names VALUES (1, 'Ann Lee'), (2, 'Bo Ek'), (3, 'Kim Dahl');
INSERT INTO places VALUES
  (1, 1, 1, 1, 100), (1, 1, 2, 1, 90), (1, 1, 3, 3, 50), (1, 1, 4, 2, 40),
  (2, 1, 1, 1, 110), (2, 1, 2, 1, 90), (2, 1, 3, 3, 50), (2, 1, 4, 2, 45),
  (2, 3, 1, 1, 10), (2, 3, 2, 2, 5), (2, 4, 1, 1, 10), (2, 4, 2, 2, 5),
  (3, 1, 1, 1, 120), (3, 1, 2, 1, 95), (3, 1, 3, 3, 55),
  (3, 2, 1, 1, 10), (3, 2, 2, 3, 5), (3, 2, 3, 1, 5),
  (3, 4, 1, 1, 20), (3, 4, 2, 3, 5), (3, 4, 3, 1, 5),
  (4, 1, 1, 1, 130), (4, 1, 2, 1, 95), (4, 1, 3, 3, 3),
  (4, 2, 1, 1, 20), (4, 2, 2, 1, 5), (4, 2, 3, 3, 3),
  (4, 3, 1, 1, 10), (4, 3, 2, 3, 3),
  (4, 4, 1, 1, 30), (4, 4, 2, 1, 5), (4, 4, 3, 3, 3);
INSERT INTO users VALUES
  (1, 'Ann Lee', 0), (2, 'Ann Lee', 1), (3, 'Bo Ek', 0), (4, 'Kim Dahl', 0), (5, 'Kim Dahl', 0);
)";

// Versions 1 and 2 kept every user's counters at every kept run: here every run is kept, as
// the first of the week, month or year still open, or the last.
constexpr const char* kEveryUserAtEveryRun = R"(
INSERT INTO counters VALUES
  (1, 1, 100, 0, 0, 0, 0), (1, 2, 90, 0, 0, 0, 0), (1, 3, 40, 0, 0, 0, 0), (1, 4, 50, 0, 0, 0, 0),
  (2, 1, 110, 0, 0, 0, 0), (2, 2, 90, 0, 0, 0, 0), (2, 3, 45, 0, 0, 0, 0), (2, 4, 50, 0, 0, 0, 0),
  (3, 1, 120, 0, 0, 0, 0), (3, 2, 95, 0, 0, 0, 0), (3, 4, 55, 0, 0, 0, 0),
  (4, 1, 130, 0, 0, 0, 0), (4, 2, 95, 0, 0, 0, 0), (4, 5, 3, 0, 0, 0, 0);
)";

// Version 3 kept a row only where a user's counters changed, and marked who went missing.
constexpr const char* kChangedRowsAndGone = R"(
INSERT INTO counters VALUES
  (1, 1, 100, 0, 0, 0, 0), (1, 2, 90, 0, 0, 0, 0), (1, 3, 40, 0, 0, 0, 0), (1, 4, 50, 0, 0, 0, 0),
  (2, 1, 110, 0, 0, 0, 0), (2, 3, 45, 0, 0, 0, 0),
  (3, 1, 120, 0, 0, 0, 0), (3, 2, 95, 0, 0, 0, 0), (3, 4, 55, 0, 0, 0, 0),
  (4, 1, 130, 0, 0, 0, 0), (4, 5, 3, 0, 0, 0, 0);
INSERT INTO gone VALUES (3, 3), (4, 4);
)";

// The hall of fame as versions 2 and 3 wrote it when November closed.
constexpr const char* kNovembersFame = R"(
INSERT INTO fame VALUES
  ('month', '2026-11', 'C:\BBS\TOP', 'calls', 1, 'Ann Lee', 10),
  ('month', '2026-11', 'C:\BBS\TOP', 'calls', 2, 'Bo Ek', 5);
)";

std::string OfVersion(int version) {
  std::string sql = kVersion1Tables;
  if (version >= 2) sql += kVersion2Table;
  if (version >= 3) sql += kVersion3Table;
  sql += kFourNights;
  sql += version >= 3 ? kChangedRowsAndGone : kEveryUserAtEveryRun;
  if (version >= 2) sql += kNovembersFame;
  sql +=
      "PRAGMA application_id = 1447841096; PRAGMA user_version = " + std::to_string(version) + ";";
  return sql;
}

// The board's local time for the run's own moment: Central European, a POSIX rule that needs
// no zone files. The old runs' local times become instants by it.
class CentralEuropeanTime {
 public:
  CentralEuropeanTime() {
    if (const char* tz = std::getenv("TZ")) before_ = tz;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  ~CentralEuropeanTime() {
    if (before_) {
      setenv("TZ", before_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  CentralEuropeanTime(const CentralEuropeanTime&) = delete;
  CentralEuropeanTime& operator=(const CentralEuropeanTime&) = delete;

 private:
  std::optional<std::string> before_;
};

const model::RunTable& TableOf(const model::HistoryView& view, model::TableKind kind) {
  if (kind == model::TableKind::kAllTime) return view.tables[0];
  for (const model::PeriodStandings& period : view.open) {
    for (const model::RunTable& table : period.tables) {
      if (table.kind == kind) return table;
    }
  }
  static const model::RunTable kNone{};
  ADD_FAILURE() << "no such table";
  return kNone;
}

// Thursday night: the Ann Lees, Kim Dahl, and Bo Ek back (a user file restored), each a call or
// more since Wednesday.
std::vector<BoardUser> Thursday() {
  return {{.name = "Ann Lee", .calls = 131},
          {.name = "Ann Lee", .calls = 105},
          {.name = "Kim Dahl", .calls = 4},
          {.name = "Bo Ek", .calls = 47}};
}

TEST(MigrationTest, EachOlderSchemaBecomesThisOnesWithItsNightsAndUsers) {
  for (const int version : {1, 2, 3}) {
    SCOPED_TRACE("schema " + std::to_string(version));
    support::TempFolder folder("velmoran-history");
    const std::string path = folder / "history.db";
    ASSERT_TRUE(history_test::Execute(path, OfVersion(version)));
    history_test::NightResult thursday;
    {
      const CentralEuropeanTime zone;
      thursday = RunNight(path, "2026-12-03 03:00:00", Thursday(), {}, model::WeekStart::kMonday,
                          {}, history_test::kOwnKey);
    }
    ASSERT_FALSE(thursday.stop.has_value()) << thursday.stop->where;
    EXPECT_EQ(Query(path, "PRAGMA user_version"), std::vector<std::string>{"4"});
    EXPECT_EQ(Query(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(Query(path,
                    "SELECT name FROM sqlite_master WHERE name IN ('counters', 'gone') OR "
                    "name LIKE '%\\_3' ESCAPE '\\'"),
              std::vector<std::string>{});

    // The runs' totals under the counters' own names, their times as instants of the board's
    // time zone then (an hour east of UTC in winter).
    EXPECT_EQ(Rows(path,
                   "SELECT id, time, utc, utc_offset, users, calls, calls_at_reset, messages, "
                   "messages_at_reset, uploads, uploads_at_reset, downloads, downloads_at_reset, "
                   "minutes, minutes_at_reset FROM runs WHERE id < 5 ORDER BY id"),
              (std::vector<std::string>{
                  "1|2026-11-29 03:00:00|1795917600|3600|4|280|201|501|401|51|41|71|61|9001|8001",
                  "2|2026-11-30 03:00:00|1796004000|3600|4|295|202|502|402|52|42|72|62|9002|8002",
                  "3|2026-12-01 03:00:00|1796090400|3600|3|270|203|503|403|53|43|73|63|9003|8003",
                  "4|2026-12-02 03:00:00|1796176800|3600|3|228|204|504|404|54|44|74|64|9004|8004",
              }));
    // Every place of every run, and the tables each run had.
    EXPECT_EQ(Query(path, "SELECT count(*) FROM tables WHERE run < 5"),
              std::vector<std::string>{"32"});
    EXPECT_EQ(Rows(path,
                   "SELECT run, group_concat(board) FROM (SELECT run, board FROM "
                   "run_boards WHERE run < 5 ORDER BY run, board) GROUP BY run"),
              (std::vector<std::string>{"1|1", "2|1,3,4", "3|1,2,4", "4|1,2,3,4"}));
    // The hall of fame, won at the run that closed November.
    EXPECT_EQ(Rows(path,
                   "SELECT kind, period, list, counter, place, name, value, run FROM fame "
                   "ORDER BY rowid"),
              (std::vector<std::string>{"month|2026-11|C:\\BBS\\TOP|calls|1|Ann Lee|10|3",
                                        "month|2026-11|C:\\BBS\\TOP|calls|2|Bo Ek|5|3"}));
    ASSERT_EQ(thursday.view.fame.size(), 2u);
    EXPECT_EQ(thursday.view.fame[1].name, "Bo Ek");
    // November's growth, from its runs' totals; the open periods' from their users'.
    EXPECT_EQ(
        Rows(path,
             "SELECT kind, id, first_run, last_run, calls, messages, uploads, "
             "downloads, minutes FROM periods ORDER BY kind, id"),
        (std::vector<std::string>{"month|2026-11|1|2|15|1|1|1|1", "month|2026-12|3|5|27|0|0|0|0",
                                  "week|2026-11-23|1|1|0|0|0|0|0", "week|2026-11-30|2|5|42|0|0|0|0",
                                  "year|2026|1|5|57|0|0|0|0"}));
    ASSERT_EQ(thursday.view.last_closed.size(), 2u);
    EXPECT_EQ(thursday.view.last_closed[1].span.id, "2026-11");
    EXPECT_EQ(thursday.view.last_closed[1].growth.ranked_count, 15);
    EXPECT_EQ(Show(thursday.view.last_closed[1].tables[0].places), "Ann Lee=10 Bo Ek=5");

    // Each user is who he was: the two Ann Lees apart, Bo Ek back as himself, the new Kim Dahl
    // the account made in December. Every identity stays, the missing ones too.
    EXPECT_EQ(Rows(path, "SELECT id, name, first_run FROM users ORDER BY id"),
              (std::vector<std::string>{"1|Ann Lee|0", "2|Ann Lee|0", "3|Bo Ek|0", "4|Kim Dahl|0",
                                        "5|Kim Dahl|0"}));
    EXPECT_EQ(Query(path, "SELECT next_user FROM seal"), std::vector<std::string>{"6"});
    EXPECT_EQ(Rows(path,
                   "SELECT place, user, name, value FROM tables WHERE run = 5 AND "
                   "kind = 'all_time' ORDER BY place"),
              (std::vector<std::string>{"1|1|Ann Lee|131", "2|2|Ann Lee|105", "3|3|Bo Ek|47",
                                        "4|5|Kim Dahl|4"}));

    // Thursday's periods count from the same runs as before, each user from his own counters
    // then: Bo Ek, missing when December began, from his counters when he went; the new Kim
    // Dahl from nothing. Movement is against Wednesday's tables, whose places name no identity:
    // two places of one name are two users there too.
    struct Expected {
      model::TableKind kind;
      const char* table;
      const char* moves;
    };
    const Expected expected[] = {
        {model::TableKind::kAllTime, "Ann Lee=131 Ann Lee=105 Bo Ek=47 Kim Dahl=4",
         "same same new down1"},
        {model::TableKind::kWeek, "Ann Lee=21 Ann Lee=15 Kim Dahl=4 Bo Ek=2", "same same same new"},
        {model::TableKind::kMonth, "Ann Lee=11 Ann Lee=10 Kim Dahl=4 Bo Ek=2",
         "same new down1 new"},
        {model::TableKind::kYear, "Ann Lee=31 Ann Lee=15 Bo Ek=7 Kim Dahl=4",
         "same same new down1"},
    };
    for (const Expected& e : expected) {
      SCOPED_TRACE(e.table);
      const model::RunTable& table = TableOf(thursday.view, e.kind);
      EXPECT_EQ(Show(table.places), e.table);
      EXPECT_EQ(Moves(table), e.moves);
    }
    EXPECT_EQ(thursday.view.open[0].growth.ranked_count, 42);
    ASSERT_EQ(thursday.view.nights.size(), 5u);
    EXPECT_EQ(thursday.view.nights[3].totals.ranked_count, 228);
    EXPECT_EQ(thursday.view.nights[3].totals.counter_a, 504);
    // December's race, its nights before the migration too, each line one user's.
    using Values = std::vector<std::optional<std::int32_t>>;
    ASSERT_EQ(thursday.view.month_race.size(), 4u);
    EXPECT_EQ(thursday.view.month_race[0].values, (Values{std::nullopt, 10, 11}));
    EXPECT_EQ(thursday.view.month_race[1].values, (Values{std::nullopt, std::nullopt, 10}));
    EXPECT_EQ(thursday.view.month_race[2].values, (Values{std::nullopt, 3, 4}));
    EXPECT_EQ(thursday.view.month_race[3].values, (Values{std::nullopt, std::nullopt, 2}));

    // Friday, nothing changed: every place stays, every growth too.
    const history_test::NightResult friday = RunNight(path, "2026-12-04 03:00:00", Thursday());
    ASSERT_FALSE(friday.stop.has_value()) << friday.stop->where;
    for (const Expected& e : expected) {
      SCOPED_TRACE(e.table);
      const model::RunTable& table = TableOf(friday.view, e.kind);
      EXPECT_EQ(Show(table.places), e.table);
      EXPECT_EQ(Moves(table), "same same same same");
    }
    EXPECT_EQ(Query(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  }
}

// A migration is one transaction: one that fails at any step leaves the file byte for byte as it
// was, with no journal beside it, and a later run that does not fail migrates it.
TEST(MigrationTest, AMigrationThatFailsLeavesTheOldFileAsItWas) {
  struct Case {
    const char* name;
    std::string sql;  // the old history
    bool full_disk;   // the disk fills up as it is written
    bool later_migrates;
  };
  std::string unreadable_time = OfVersion(3);
  unreadable_time += "UPDATE runs SET time = '30.11.2026 03:00' WHERE id = 2;";
  const Case cases[] = {
      {"a run's time that no instant can be made of, found after the tables were made anew",
       unreadable_time, false, false},
      {"a disk that fills up as the new tables are written", OfVersion(3), true, true},
      {"a disk that fills up, from version 1", OfVersion(1), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempFolder folder("velmoran-history");
    const std::string path = folder / "history.db";
    ASSERT_TRUE(history_test::Execute(path, c.sql));
    const std::string before = support::ReadFile(path);
    const int outcome = support::RunInChild([&] {
      if (c.full_disk) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{before.size(), before.size()};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
      }
      const history_test::NightResult result = RunNight(path, "2026-12-03 03:00:00", Thursday());
      if (!result.stop) return 2;
      return result.stop->kind == dosenv::StopKind::kHistoryNotWritten ? 0 : 1;
    });
    EXPECT_EQ(outcome, 0) << "0: not written, 1: another stop, 2: recorded";
    EXPECT_TRUE(support::ReadFile(path) == before) << "the file changed";
    EXPECT_EQ(support::NamesIn(folder.path()), std::vector<std::string>{"history.db"});
    if (!c.later_migrates) continue;
    const history_test::NightResult later = RunNight(path, "2026-12-03 03:00:00", Thursday());
    ASSERT_FALSE(later.stop.has_value()) << later.stop->where;
    EXPECT_EQ(Query(path, "PRAGMA user_version"), std::vector<std::string>{"4"});
  }
}

}  // namespace
}  // namespace history
