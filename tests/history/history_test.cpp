// SPDX-License-Identifier: MIT
// The history over several nights: period tables and their baselines, identities, movement,
// closing periods and the hall of fame, the nightly figures and the schema's migration.
#include "history/history.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "history/internal/schema.h"
#include "history_fixture.h"
#include "support/temp_folder.h"

namespace history {
namespace {

using history_test::BoardUser;
using history_test::OpenTable;
using history_test::Query;
using history_test::RunNight;
using history_test::Show;
using model::PeriodKind;
using Kind = model::Movement::Kind;

class HistoryTest : public ::testing::Test {
 protected:
  model::HistoryView Night(const char* time, const std::vector<BoardUser>& users,
                           const std::vector<model::TopList>& lists = {},
                           const std::string& race_list = "") {
    history_test::NightResult result =
        RunNight(path_, time, users, lists, model::WeekStart::kMonday, {}, race_list);
    EXPECT_FALSE(result.stop.has_value()) << (result.stop ? result.stop->where : "");
    return result.view;
  }
  support::TempFolder folder_{"velmoran-history"};
  std::string path_ = folder_ / "history.db";
};

TEST_F(HistoryTest, APeriodCountsFromItsFirstRunAndIsEmptyOnIt) {
  const model::HistoryView first = Night("2026-12-22 03:00:00", {{.name = "Ann Lee", .calls = 10}});
  ASSERT_EQ(first.open.size(), 3u);
  for (const model::PeriodStandings& period : first.open) {
    EXPECT_EQ(period.span.first_run, first.time);
    EXPECT_EQ(Show(period.tables[0].places), "");
    EXPECT_EQ(period.tables[0].movement[0].kind, Kind::kNone);
  }
  EXPECT_EQ(first.open[0].span.id, "2026-12-21");
  EXPECT_EQ(first.tables[0].movement[0].kind, Kind::kNone);  // no run before
  EXPECT_TRUE(first.last_closed.empty());

  const model::HistoryView second = Night(
      "2026-12-23 03:00:00", {{.name = "Ann Lee", .calls = 14}, {.name = "Bo Ek", .calls = 6}});
  // A user the baseline lacks counts from 0.
  EXPECT_EQ(Show(OpenTable(second, PeriodKind::kWeek)), "Bo Ek=6 Ann Lee=4");
  EXPECT_EQ(second.open[0].span.first_run, first.time);
  EXPECT_EQ(second.open[0].growth.ranked_count, 10);
  EXPECT_EQ(second.tables[0].movement[0].kind, Kind::kSame);  // Ann Lee, all time
  EXPECT_EQ(second.tables[0].movement[1].kind, Kind::kNew);
  EXPECT_EQ(second.open[0].tables[0].movement[0].kind, Kind::kNew);

  const model::HistoryView third = Night(
      "2026-12-24 03:00:00", {{.name = "Ann Lee", .calls = 30}, {.name = "Bo Ek", .calls = 7}});
  EXPECT_EQ(Show(OpenTable(third, PeriodKind::kWeek)), "Ann Lee=20 Bo Ek=7");
  EXPECT_EQ(third.open[0].tables[0].movement[0], (model::Movement{Kind::kUp, 1}));
  EXPECT_EQ(third.open[0].tables[0].movement[1], (model::Movement{Kind::kDown, 1}));
  ASSERT_EQ(third.nights.size(), 3u);
  EXPECT_EQ(third.nights[0].totals.ranked_count, 10);
  EXPECT_EQ(third.nights[2].totals.ranked_count, 37);
  EXPECT_EQ(third.month_nights.size(), 3u);
  // Only the periods' first run and the last keep the users' counters.
  EXPECT_EQ(Query(path_, "SELECT DISTINCT run FROM counters ORDER BY run"),
            (std::vector<std::string>{"1", "3"}));
}

// Who a user is, when names repeat, accounts are remade and the host packs its file.
TEST_F(HistoryTest, AUserIsKnownByNameAndOrdinalAndARemadeAccountStartsAnew) {
  struct Case {
    const char* name;
    std::vector<BoardUser> first;
    std::vector<BoardUser> second;
    std::string week;
  };
  const Case cases[] = {
      {"two users of one name are told apart by their order",
       {{.name = "Jo Sand", .calls = 10}, {.name = "Jo Sand", .calls = 100}},
       {{.name = "Jo Sand", .calls = 13}, {.name = "Jo Sand", .calls = 101}},
       "Jo Sand=3 Jo Sand=1"},
      {"a deleted user and a new one of the name: every counter counts",
       {{.name = "Kim Dahl", .calls = 50, .messages = 9}},
       {{.name = "Kim Dahl", .calls = 2, .messages = 9}},
       "Kim Dahl=2"},
      {"a packed user file: the users move up, their names stay",
       {{.name = "Gone Man", .calls = 5},
        {.name = "Liv Berg", .calls = 20},
        {.name = "Per Holm", .calls = 30}},
       {{.name = "Liv Berg", .calls = 21}, {.name = "Per Holm", .calls = 34}},
       "Per Holm=4 Liv Berg=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempFolder folder("velmoran-history");
    const std::string path = folder / "history.db";
    ASSERT_FALSE(RunNight(path, "2026-12-22 03:00:00", c.first).stop.has_value());
    const history_test::NightResult second = RunNight(path, "2026-12-23 03:00:00", c.second);
    ASSERT_FALSE(second.stop.has_value());
    EXPECT_EQ(Show(OpenTable(second.view, PeriodKind::kWeek)), c.week);
  }
}

// On the nights after an account was made anew, its name is the new account's.
TEST_F(HistoryTest, ARemadeAccountKeepsItsNewIdentityOnLaterNights) {
  Night("2026-12-22 03:00:00",
        {{.name = "Al Berg", .calls = 1}, {.name = "Kim Dahl", .calls = 50}});
  Night("2026-12-23 03:00:00", {{.name = "Al Berg", .calls = 2}, {.name = "Kim Dahl", .calls = 2}});
  const model::HistoryView view = Night(
      "2026-12-24 03:00:00", {{.name = "Al Berg", .calls = 3}, {.name = "Kim Dahl", .calls = 5}});
  EXPECT_EQ(Show(OpenTable(view, PeriodKind::kWeek)), "Kim Dahl=5 Al Berg=2");
  EXPECT_EQ(Query(path_, "SELECT count(*) FROM users WHERE name = 'Kim Dahl'"),
            std::vector<std::string>{"2"});
}

TEST_F(HistoryTest, AClosedMonthAndYearGoIntoTheHallOfFame) {
  const std::vector<model::TopList> lists = {
      {.counter = model::Counter::kMessages, .bulletin = "msg", .texts = {}, .periods = {}}};
  Night("2026-12-30 03:00:00",
        {{.name = "A A", .calls = 1, .messages = 1},
         {.name = "B B", .calls = 1, .messages = 1},
         {.name = "C C", .calls = 1},
         {.name = "D D", .calls = 1}},
        lists);
  Night("2026-12-31 03:00:00",
        {{.name = "A A", .calls = 5, .messages = 3},
         {.name = "B B", .calls = 4, .messages = 1},
         {.name = "C C", .calls = 3},
         {.name = "D D", .calls = 2}},
        lists);
  const model::HistoryView view = Night("2027-01-01 03:00:00",
                                        {{.name = "A A", .calls = 9, .messages = 50},
                                         {.name = "B B", .calls = 9, .messages = 1},
                                         {.name = "C C", .calls = 9},
                                         {.name = "D D", .calls = 9}},
                                        lists);
  // The week goes on over the new year; December and 2026 close tonight.
  EXPECT_EQ(Show(OpenTable(view, PeriodKind::kWeek)), "A A=8 B B=8 C C=8 D D=8");
  EXPECT_EQ(Show(OpenTable(view, PeriodKind::kMonth)), "");
  ASSERT_EQ(view.last_closed.size(), 2u);
  EXPECT_EQ(view.last_closed[0].span.id, "2026-12");
  EXPECT_EQ(view.last_closed[1].span.id, "2026");
  EXPECT_EQ(Show(view.last_closed[0].tables[0].places), "A A=4 B B=3 C C=2 D D=1");
  EXPECT_EQ(Show(view.last_closed[0].tables[1].places), "A A=2");
  EXPECT_EQ(view.last_closed[0].growth.ranked_count, 10);

  const auto fame_text = [](const std::vector<model::FameEntry>& fame) {
    std::string out;
    for (const model::FameEntry& e : fame) {
      out += e.period + " " + e.list + " " + std::to_string(e.place) + " " + e.name.str() + "=" +
             std::to_string(e.value) + ";";
    }
    return out;
  };
  const std::string expected =
      "2026-12 C:\\BBS\\TOP 1 A A=4;2026-12 C:\\BBS\\TOP 2 B B=3;2026-12 C:\\BBS\\TOP 3 C C=2;"
      "2026-12 MSG 1 A A=2;"
      "2026 C:\\BBS\\TOP 1 A A=4;2026 C:\\BBS\\TOP 2 B B=3;2026 C:\\BBS\\TOP 3 C C=2;"
      "2026 MSG 1 A A=2;";
  EXPECT_EQ(fame_text(view.fame), expected);
  // The next night reads the same from the database, and still shows last month.
  const model::HistoryView next = Night("2027-01-02 03:00:00",
                                        {{.name = "A A", .calls = 9},
                                         {.name = "B B", .calls = 9},
                                         {.name = "C C", .calls = 9},
                                         {.name = "D D", .calls = 9}},
                                        lists);
  EXPECT_EQ(fame_text(next.fame), expected);
  ASSERT_EQ(next.last_closed.size(), 2u);
  EXPECT_EQ(next.last_closed[0].span.id, "2026-12");
  EXPECT_EQ(next.last_closed[0].span.first_run, history_test::At("2026-12-30 03:00:00"));
  EXPECT_EQ(next.last_closed[0].span.last_run, history_test::At("2026-12-31 03:00:00"));
}

TEST_F(HistoryTest, TheMonthsRaceFollowsTheTopFiveNightByNight) {
  Night("2026-12-01 03:00:00", {{.name = "A A", .calls = 0}, {.name = "B B", .calls = 0}});
  Night("2026-12-02 03:00:00", {{.name = "A A", .calls = 2}, {.name = "B B", .calls = 0}});
  const model::HistoryView view =
      Night("2026-12-03 03:00:00", {{.name = "A A", .calls = 3}, {.name = "B B", .calls = 5}}, {},
            "C:\\BBS\\TOP");
  ASSERT_EQ(view.month_nights.size(), 3u);
  ASSERT_EQ(view.month_race.size(), 2u);
  EXPECT_EQ(view.month_race[0].name, "B B");
  EXPECT_EQ(view.month_race[0].values,
            (std::vector<std::optional<std::int32_t>>{std::nullopt, std::nullopt, 5}));
  EXPECT_EQ(view.month_race[1].values,
            (std::vector<std::optional<std::int32_t>>{std::nullopt, 2, 3}));
}

// What the feed tells of: every closed week and month with the tables it had, newest first.
TEST_F(HistoryTest, TheClosedWeeksAndMonthsComeNewestFirstWithTheirTables) {
  Night("2026-11-30 03:00:00", {{.name = "A A", .calls = 1}});
  Night("2026-12-01 03:00:00", {{.name = "A A", .calls = 4}});
  Night("2026-12-08 03:00:00", {{.name = "A A", .calls = 6}, {.name = "B B", .calls = 9}});
  Night("2026-12-09 03:00:00", {{.name = "A A", .calls = 8}, {.name = "B B", .calls = 12}});
  const model::HistoryView view =
      Night("2026-12-15 03:00:00", {{.name = "A A", .calls = 7}, {.name = "B B", .calls = 10}});
  std::vector<std::string> closed;
  for (const model::PeriodStandings& period : view.closed) {
    closed.push_back(period.span.id + ":" +
                     (period.tables.empty() ? "" : Show(period.tables[0].places)));
  }
  EXPECT_EQ(closed,
            (std::vector<std::string>{"2026-12-07:B B=3 A A=2", "2026-11-30:A A=3", "2026-11:"}));
}

// Fifty nights over weeks, a month's and a year's end, users who keep their counters, change
// them, leave for some nights and come back, or leave for good: what is stored gives every
// user's counters at each kept run as that night had them, holds no row that serves no kept
// run, adds a row only for a user whose counters changed, and the week's table grows from it.
TEST_F(HistoryTest, AUsersCountersAreStoredOnceWhileTheyStayTheSameAndHoldAtEveryKeptRun) {
  const char* const names[] = {"Ann Lee", "Bo Ek",    "Cy Moe",   "Di Fry",
                               "Ed Holm", "Fay Lund", "Gus Berg", "Hal Sten"};
  std::vector<std::map<std::string, std::int32_t>> fed;  // by night: who was there, his calls
  std::map<std::string, std::int32_t> calls;
  for (int n = 0; n < 50; ++n) {
    std::vector<BoardUser> users;
    std::map<std::string, std::int32_t> tonight;
    std::size_t rows_tonight = 0;
    for (int i = 0; i < 8; ++i) {
      if (i == 5 && n >= 10 && n < 15) continue;  // away for five nights, then back
      if (i == 6 && n >= 30) continue;            // deleted
      if (n == 0 || (i * 7 + n) % 3 == 0) calls[names[i]] += 1 + i;
      tonight[names[i]] = calls[names[i]];
      users.push_back({.name = names[i], .calls = calls[names[i]]});
    }
    for (const auto& [name, value] : tonight) {
      // A row tonight: counters that changed, or a user who was not there last night.
      if (fed.empty() || !fed.back().contains(name) || fed.back().at(name) != value) {
        ++rows_tonight;
      }
    }
    fed.push_back(tonight);
    // Night n is the n-th day after November 20th, at three in the morning.
    std::tm moment{};
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 10;
    moment.tm_mday = 20 + n;
    moment.tm_hour = 12;
    std::mktime(&moment);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d 03:00:00", &moment);
    SCOPED_TRACE(text);
    const model::HistoryView view = Night(text, users);

    const std::vector<std::string> kept =
        Query(path_,
              "SELECT first_run FROM periods WHERE last_run = (SELECT max(id) FROM runs) "
              "UNION SELECT max(id) FROM runs");
    for (const std::string& run : kept) {
      SCOPED_TRACE("kept run " + run);
      std::vector<std::string> expected;
      for (const auto& [name, value] : fed[static_cast<std::size_t>(std::stoi(run) - 1)]) {
        expected.push_back(name + "=" + std::to_string(value));
      }
      EXPECT_EQ(Query(path_,
                      "SELECT u.name || '=' || c.calls FROM users u JOIN "
                      "(SELECT user, max(run) AS run FROM (SELECT run, user FROM counters "
                      "UNION ALL SELECT run, user FROM gone) WHERE run <= " +
                          run +
                          " GROUP BY user) latest ON latest.user = u.id "
                          "JOIN counters c ON c.user = latest.user AND c.run = latest.run "
                          "ORDER BY u.name"),
                expected);
    }
    EXPECT_EQ(Query(path_,
                    "WITH kept(run) AS (SELECT first_run FROM periods WHERE last_run = "
                    "(SELECT max(id) FROM runs) UNION SELECT max(id) FROM runs), "
                    "spans AS (SELECT run, lead(run) OVER (PARTITION BY user ORDER BY run) AS next "
                    "FROM (SELECT run, user FROM counters UNION ALL SELECT run, user FROM gone)) "
                    "SELECT count(*) FROM spans s WHERE NOT EXISTS (SELECT 1 FROM kept k "
                    "WHERE k.run >= s.run AND (s.next IS NULL OR k.run < s.next))"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(Query(path_, "SELECT count(*) FROM counters WHERE run = (SELECT max(id) FROM runs)"),
              std::vector<std::string>{std::to_string(rows_tonight)});

    // The week's table: each user's growth since the week's first run, from 0 if he was not
    // there then.
    const std::string week_first = Query(path_,
                                         "SELECT first_run FROM periods WHERE kind = 'week' "
                                         "AND last_run = (SELECT max(id) FROM runs)")
                                       .at(0);
    const auto& baseline = fed[static_cast<std::size_t>(std::stoi(week_first) - 1)];
    std::map<std::string, std::int32_t> growth;
    for (const auto& [name, value] : tonight) {
      const auto then = baseline.find(name);
      const std::int32_t grown = value - (then == baseline.end() ? 0 : then->second);
      if (grown > 0) growth[name] = grown;
    }
    std::map<std::string, std::int32_t> shown;
    for (const model::TopPlace& place : OpenTable(view, PeriodKind::kWeek)) {
      if (!place.name.empty()) shown[place.name.str()] = place.value;
    }
    EXPECT_EQ(shown, growth);
  }
}

// A version-1 history (no hall of fame) as a SysOp's database of the last release holds it.
TEST_F(HistoryTest, AnOlderSchemaIsMigratedWithItsClosedMonthsInTheHallOfFame) {
  const std::string v1 = std::string(internal::kSchemaVersion1) + R"(
    PRAGMA application_id = 1447841096;
    PRAGMA user_version = 1;
    INSERT INTO runs VALUES (1, '2026-11-29 03:00:00', '2026-01-01', '2026-11-23', '2026-11',
                             '2026', 1, 0,0,0,0,0,0,0,0,0,0);
    INSERT INTO runs VALUES (2, '2026-11-30 03:00:00', '2026-01-01', '2026-11-30', '2026-11',
                             '2026', 1, 0,0,5,0,0,0,0,0,0,0);
    INSERT INTO runs VALUES (3, '2026-12-01 03:00:00', '2026-01-01', '2026-11-30', '2026-12',
                             '2026', 1, 0,0,7,0,0,0,0,0,0,0);
    INSERT INTO periods VALUES ('month', '2026-11', 1, 2), ('month', '2026-12', 3, 3),
                               ('year', '2026', 1, 3), ('week', '2026-11-23', 1, 1),
                               ('week', '2026-11-30', 2, 3);
    INSERT INTO boards VALUES (1, 'TOP', 'calls', 'month');
    INSERT INTO names VALUES (1, 'Ann Lee'), (2, 'Fourth One'), (3, 'Bo Ek');
    INSERT INTO places VALUES (2, 1, 1, 1, 5), (2, 1, 4, 2, 1), (3, 1, 1, 3, 2);
    INSERT INTO users VALUES (1, 'Ann Lee', 0);
    INSERT INTO counters VALUES (3, 1, 7, 0, 0, 0, 0);
  )";
  ASSERT_TRUE(history_test::Execute(path_, v1));
  const model::HistoryView view = Night("2026-12-02 03:00:00", {{.name = "Ann Lee", .calls = 9}});
  EXPECT_EQ(Query(path_, "PRAGMA user_version"), std::vector<std::string>{"3"});
  ASSERT_EQ(view.fame.size(), 1u);
  EXPECT_EQ(view.fame[0].period, "2026-11");
  EXPECT_EQ(view.fame[0].name, "Ann Lee");
  EXPECT_EQ(Show(OpenTable(view, PeriodKind::kMonth)), "Ann Lee=2");
  EXPECT_EQ(Query(path_, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

// A version-2 history kept every user at every kept run: a user missing from the last one is
// marked gone there, so that he is not taken for last night's user with his old counters.
TEST_F(HistoryTest, AVersion2HistoryKeepsWhoWasMissingFromTheLastRun) {
  const std::string v2 = std::string(internal::kSchemaVersion1) + internal::kFameTable + R"(
    PRAGMA application_id = 1447841096;
    PRAGMA user_version = 2;
    INSERT INTO runs VALUES (1, '2026-12-01 03:00:00', '2026-01-01', '2026-11-30', '2026-12',
                             '2026', 2, 0,0,30,0,0,0,0,0,0,0);
    INSERT INTO runs VALUES (2, '2026-12-02 03:00:00', '2026-01-01', '2026-11-30', '2026-12',
                             '2026', 1, 0,0,12,0,0,0,0,0,0,0);
    INSERT INTO periods VALUES ('week', '2026-11-30', 1, 2), ('month', '2026-12', 1, 2),
                               ('year', '2026', 1, 2);
    INSERT INTO users VALUES (1, 'Ann Lee', 0), (2, 'Bo Ek', 0);
    INSERT INTO counters VALUES (1, 1, 10, 0, 0, 0, 0), (1, 2, 20, 0, 0, 0, 0),
                                (2, 1, 12, 0, 0, 0, 0);
  )";
  ASSERT_TRUE(history_test::Execute(path_, v2));
  // Bo Ek is back with fewer calls than at the week's first run: the same account as before he
  // went missing, whose growth is below zero.
  const model::HistoryView view = Night(
      "2026-12-03 03:00:00", {{.name = "Ann Lee", .calls = 15}, {.name = "Bo Ek", .calls = 5}});
  EXPECT_EQ(Query(path_, "PRAGMA user_version"), std::vector<std::string>{"3"});
  EXPECT_EQ(Query(path_, "SELECT count(*) FROM users WHERE name = 'Bo Ek'"),
            std::vector<std::string>{"1"});
  EXPECT_EQ(Show(OpenTable(view, PeriodKind::kWeek)), "Ann Lee=5");
  EXPECT_EQ(Query(path_, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST_F(HistoryTest, NamesAreStoredAsUtf8AndComeBackInTheCodePage) {
  const std::string name =
      "B\x9Brre \x8F"
      "berg";  // Børre Åberg in code page 865
  Night("2026-12-22 03:00:00", {{.name = name, .calls = 1}});
  const model::HistoryView view = Night("2026-12-23 03:00:00", {{.name = name, .calls = 4}});
  EXPECT_EQ(Show(OpenTable(view, PeriodKind::kWeek)), name + "=3");
  EXPECT_EQ(Query(path_, "SELECT name FROM users"), std::vector<std::string>{"Børre Åberg"});
}

}  // namespace
}  // namespace history
