// SPDX-License-Identifier: MIT
// The history over several nights: period tables and their baselines, who a user is, movement,
// one night a day, closing periods and the hall of fame, the nights and the month's race.
#include "history/history.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "history_fixture.h"
#include "support/temp_folder.h"

namespace history {
namespace {

using history_test::BoardUser;
using history_test::kOwnKey;
using history_test::MomentAt;
using history_test::Moves;
using history_test::OpenTable;
using history_test::Query;
using history_test::RunNight;
using history_test::RunNightAt;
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

const model::RunTable& OpenRunTable(const model::HistoryView& view, PeriodKind kind,
                                    const std::string& list = kOwnKey) {
  for (const model::PeriodStandings& period : view.open) {
    if (period.span.kind != kind) continue;
    for (const model::RunTable& table : period.tables) {
      if (table.list == list) return table;
    }
  }
  static const model::RunTable kNone{};
  ADD_FAILURE() << "no open table of " << list;
  return kNone;
}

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
  // A user new since the period's first run grows from nothing.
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
}

// Who a user is, night after night, whatever the host did to its file in between.
TEST_F(HistoryTest, EachUserIsFollowedAsOnePersonAcrossNights) {
  struct Case {
    const char* name;
    std::vector<BoardUser> first;
    std::vector<BoardUser> second;
    std::string week;   // the week's table on the second night
    std::string moves;  // its all-time table's movement on the second night
  };
  const Case cases[] = {
      {"two users of one name, nothing changed",
       {{.name = "Ann Lee", .calls = 100}, {.name = "Ann Lee", .calls = 90}},
       {{.name = "Ann Lee", .calls = 100}, {.name = "Ann Lee", .calls = 90}},
       "",
       "same same"},
      {"two users of one name who change places",
       {{.name = "Ann Lee", .calls = 100}, {.name = "Ann Lee", .calls = 90}},
       {{.name = "Ann Lee", .calls = 101}, {.name = "Ann Lee", .calls = 120}},
       "Ann Lee=30 Ann Lee=1",
       "up1 down1"},
      {"a second user of a name joins",
       {{.name = "Ann Lee", .calls = 100}},
       {{.name = "Ann Lee", .calls = 100}, {.name = "Ann Lee", .calls = 90}},
       "Ann Lee=90",
       "same new"},
      {"a deleted user made anew with his name: a new account grows from nothing",
       {{.name = "Kim Dahl", .calls = 50, .messages = 9}},
       {{.name = "Kim Dahl", .calls = 2, .messages = 9}},
       "Kim Dahl=2",
       "new"},
      {"a packed file: the users move up, their names stay",
       {{.name = "Gone Man", .calls = 5},
        {.name = "Liv Berg", .calls = 20},
        {.name = "Per Holm", .calls = 30}},
       {{.name = "Liv Berg", .calls = 21}, {.name = "Per Holm", .calls = 34}},
       "Per Holm=4 Liv Berg=1",
       "same same"},
      {"a deleted user's record reused by a new user of an existing name",
       {{.name = "Gone Man", .calls = 5},
        {.name = "Liv Berg", .calls = 20},
        {.name = "Ann Lee", .calls = 500}},
       {{.name = "Ann Lee", .calls = 1},
        {.name = "Liv Berg", .calls = 20},
        {.name = "Ann Lee", .calls = 501}},
       "Ann Lee=1 Ann Lee=1",
       "same same new"},
      {"the first of two of one name deleted, the file packed",
       {{.name = "Ann Lee", .calls = 50},
        {.name = "Bo Ek", .calls = 1},
        {.name = "Ann Lee", .calls = 100}},
       {{.name = "Bo Ek", .calls = 1}, {.name = "Ann Lee", .calls = 101}},
       "Ann Lee=1",
       "same up1"},
      {"a renamed user",
       {{.name = "Kari Nord", .calls = 40}, {.name = "Bo Ek", .calls = 1}},
       {{.name = "Kari Sand", .calls = 41}, {.name = "Bo Ek", .calls = 1}},
       "Kari Sand=1",
       "same same"},
      {"a counter past 2,147,483,647 grows on",
       {{.name = "Big One", .calls = std::numeric_limits<std::int32_t>::max() - 1}},
       {{.name = "Big One", .calls = std::numeric_limits<std::int32_t>::min() + 2}},
       "Big One=4",
       ""},
      {"users without a name are users too",
       {{.name = "", .calls = 30}, {.name = "", .calls = 20}, {.name = "Ann Lee", .calls = 10}},
       {{.name = "", .calls = 33}, {.name = "", .calls = 22}, {.name = "Ann Lee", .calls = 11}},
       "=3 =2 Ann Lee=1",
       "same same same"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempFolder folder("velmoran-history");
    const std::string path = folder / "history.db";
    ASSERT_FALSE(RunNight(path, "2026-12-22 03:00:00", c.first).stop.has_value());
    const history_test::NightResult second = RunNight(path, "2026-12-23 03:00:00", c.second);
    ASSERT_FALSE(second.stop.has_value()) << second.stop->where;
    EXPECT_EQ(Show(OpenTable(second.view, PeriodKind::kWeek)), c.week);
    EXPECT_EQ(Moves(second.view.tables[0]), c.moves);
  }
}

// The race of the month and the week's movement follow the user, not his name: two users
// called Kari Nord, night after night with nothing changed.
TEST_F(HistoryTest, TwoUsersOfOneNameKeepTheirOwnMovementAndRace) {
  std::vector<BoardUser> users;
  users.reserve(14);
  for (int i = 0; i < 12; ++i) users.push_back({.name = "User " + std::to_string(i), .calls = 0});
  users.push_back({.name = "Kari Nord", .calls = 0});
  users.push_back({.name = "Kari Nord", .calls = 0});
  Night("2026-12-01 03:00:00", users);
  users[12].calls = 9;
  users[13].calls = 5;
  for (int i = 0; i < 12; ++i) users[static_cast<std::size_t>(i)].calls = i % 4;
  Night("2026-12-02 03:00:00", users, {}, kOwnKey);
  const model::HistoryView view = Night("2026-12-03 03:00:00", users, {}, kOwnKey);
  const model::RunTable& month = OpenRunTable(view, PeriodKind::kMonth);
  EXPECT_EQ(Show(month.places).substr(0, 24), "Kari Nord=9 Kari Nord=5 ");
  EXPECT_EQ(Moves(month).substr(0, 10), "same same ");
  ASSERT_GE(view.month_race.size(), 2u);
  EXPECT_EQ(view.month_race[0].values,
            (std::vector<std::optional<std::int32_t>>{std::nullopt, 9, 9}));
  EXPECT_EQ(view.month_race[1].values,
            (std::vector<std::optional<std::int32_t>>{std::nullopt, 5, 5}));
}

// A period's growth is the growth of the users in the file, each as the tables count it: a user
// deleted takes his counters with him, and a statistics reset is no growth and no loss.
TEST_F(HistoryTest, APeriodsGrowthIsNeverBelowZero) {
  Night("2026-12-21 03:00:00", {{.name = "Ann Lee", .calls = 50, .messages = 20, .minutes = 900},
                                {.name = "Bo Ek", .calls = 80, .messages = 110, .minutes = 7514}});
  // Bo Ek deleted; Ann Lee calls twice and writes one message.
  const model::HistoryView view = Night(
      "2026-12-22 03:00:00", {{.name = "Ann Lee", .calls = 52, .messages = 21, .minutes = 910}});
  const model::Totals& growth = view.open[0].growth;
  EXPECT_EQ(growth.ranked_count, 2);
  EXPECT_EQ(growth.counter_a, 1);
  EXPECT_EQ(growth.online_minutes, 10);
  EXPECT_EQ(growth.counter_b, 0);
  EXPECT_EQ(growth.ranked_count_at_reset, 0);
  // The week's growth is what the tables of the week add up to.
  EXPECT_EQ(Show(OpenTable(view, PeriodKind::kWeek)), "Ann Lee=2");
}

// One night a day: a second run on the same day replaces the first; it counts from the day
// before, and the nights, the race and the hall of fame have one of it.
TEST_F(HistoryTest, ASecondRunOnTheSameDayReplacesThatDaysNight) {
  const std::vector<BoardUser> monday = {{.name = "Ann Lee", .calls = 10},
                                         {.name = "Bo Ek", .calls = 5}};
  const std::vector<BoardUser> tuesday = {{.name = "Ann Lee", .calls = 12},
                                          {.name = "Bo Ek", .calls = 9}};
  Night("2026-12-21 03:00:00", monday);
  const model::HistoryView first = Night("2026-12-22 03:00:00", tuesday, {}, kOwnKey);
  const model::HistoryView again = Night("2026-12-22 21:30:00", tuesday, {}, kOwnKey);
  EXPECT_EQ(Show(OpenTable(again, PeriodKind::kWeek)), Show(OpenTable(first, PeriodKind::kWeek)));
  EXPECT_EQ(Moves(OpenRunTable(again, PeriodKind::kWeek)), "new new");
  EXPECT_EQ(Moves(again.tables[0]), Moves(first.tables[0]));
  EXPECT_EQ(again.nights.size(), 2u);
  EXPECT_EQ(again.month_nights.size(), 2u);
  EXPECT_EQ(Query(path_, "SELECT count(*) || ' ' || max(time) FROM runs"),
            std::vector<std::string>{"2 2026-12-22 21:30:00"});
  // The day after counts from the day's last run.
  const model::HistoryView wednesday = Night(
      "2026-12-23 03:00:00", {{.name = "Ann Lee", .calls = 13}, {.name = "Bo Ek", .calls = 9}});
  EXPECT_EQ(Moves(OpenRunTable(wednesday, PeriodKind::kWeek)), "same same");
  EXPECT_EQ(wednesday.nights.size(), 3u);
}

// A run of the first day of a month, run again that day, opens the month once; the hall of
// fame has the month before once.
// The history's very first day run twice: the second run is the first night, whose users the
// week after counts from, and a user the first run saw and the second did not is nobody.
TEST_F(HistoryTest, ASecondRunOnTheHistorysFirstDayIsItsFirstNight) {
  Night("2026-12-21 01:00:00", {{.name = "Ann Lee", .calls = 7},
                                {.name = "Cy Dahl", .calls = 3},
                                {.name = "Bo Ek", .calls = 1}});
  Night("2026-12-21 03:00:00", {{.name = "Ann Lee", .calls = 10}, {.name = "Bo Ek", .calls = 5}});
  const model::HistoryView tuesday =
      Night("2026-12-22 03:00:00", {{.name = "Ann Lee", .calls = 12},
                                    {.name = "Bo Ek", .calls = 9},
                                    {.name = "Cy Dahl", .calls = 4}});
  // Cy Dahl is new on Tuesday: he grows from nothing.
  EXPECT_EQ(Show(OpenTable(tuesday, PeriodKind::kWeek)), "Cy Dahl=4 Bo Ek=4 Ann Lee=2");
  EXPECT_EQ(
      Query(path_, "SELECT group_concat(name, ', ') FROM (SELECT name FROM users ORDER BY id)"),
      std::vector<std::string>{"Ann Lee, Bo Ek, Cy Dahl"});
  EXPECT_EQ(Query(path_, "SELECT count(*) FROM state WHERE run NOT IN (SELECT id FROM runs)"),
            std::vector<std::string>{"0"});
}

TEST_F(HistoryTest, ASecondRunOnAMonthsFirstDayLeavesTheHallOfFameAsItWas) {
  Night("2026-11-29 03:00:00", {{.name = "Ann Lee", .calls = 1}});
  Night("2026-11-30 03:00:00", {{.name = "Ann Lee", .calls = 4}});
  Night("2026-12-01 03:00:00", {{.name = "Ann Lee", .calls = 5}});
  const model::HistoryView again = Night("2026-12-01 23:00:00", {{.name = "Ann Lee", .calls = 6}});
  ASSERT_EQ(again.fame.size(), 1u);
  EXPECT_EQ(again.fame[0].period, "2026-11");
  EXPECT_EQ(again.open[1].span.first_run, history_test::At("2026-12-01 23:00:00"));
  const model::HistoryView next = Night("2026-12-02 03:00:00", {{.name = "Ann Lee", .calls = 9}});
  EXPECT_EQ(next.fame.size(), 1u);
  EXPECT_EQ(Show(OpenTable(next, PeriodKind::kMonth)), "Ann Lee=3");
  EXPECT_EQ(Query(path_, "SELECT count(*) FROM fame"), std::vector<std::string>{"1"});
}

// The clock is read as instants: the autumn night, on which 02:50 summer time is followed forty
// minutes later by 02:10 winter time, and a board moved to another time zone, are no clock
// going back. The local day still decides the night.
TEST_F(HistoryTest, TheClockIsComparedAsInstantsAndTheDayIsTheLocalOne) {
  model::RunMoment summer = MomentAt("2026-10-25 02:50:00");
  summer.utc -= std::int64_t{2} * 3600;  // CEST
  summer.utc_offset = 2 * 3600;
  model::RunMoment winter = MomentAt("2026-10-25 02:10:00");
  winter.utc -= 3600;  // CET, forty minutes later
  winter.utc_offset = 3600;
  const std::vector<BoardUser> users = {{.name = "Ann Lee", .calls = 3}};
  ASSERT_FALSE(RunNightAt(path_, MomentAt("2026-10-24 02:00:00"), users).stop.has_value());
  ASSERT_FALSE(RunNightAt(path_, summer, users).stop.has_value());
  const history_test::NightResult result = RunNightAt(path_, winter, users);
  ASSERT_FALSE(result.stop.has_value()) << result.stop->where;
  EXPECT_EQ(Query(path_, "SELECT time || ' ' || utc_offset FROM runs ORDER BY id"),
            (std::vector<std::string>{"2026-10-24 02:00:00 0", "2026-10-25 02:10:00 3600"}));
  // A clock truly behind the last run is refused, and nothing recorded.
  model::RunMoment behind = winter;
  behind.utc -= 60;
  const history_test::NightResult refused = RunNightAt(path_, behind, users);
  ASSERT_TRUE(refused.stop.has_value());
  EXPECT_EQ(refused.stop->kind, dosenv::StopKind::kHistoryClockBehind);
  EXPECT_EQ(Query(path_, "SELECT count(*) FROM runs"), std::vector<std::string>{"2"});
}

// A night recorded with the clock years ahead stops every later night, until the nights after
// the last good day are forgotten: then the nights go on from that day, the users' counters as
// the wrong night saw them.
TEST_F(HistoryTest, NightsRecordedWithAWrongClockAreForgotten) {
  Night("2026-12-21 03:00:00", {{.name = "Ann Lee", .calls = 10}});
  Night("2026-12-22 03:00:00", {{.name = "Ann Lee", .calls = 12}});
  Night("2056-12-23 03:00:00", {{.name = "Ann Lee", .calls = 15}});
  const history_test::NightResult stopped =
      RunNight(path_, "2026-12-24 03:00:00", {{.name = "Ann Lee", .calls = 16}});
  ASSERT_TRUE(stopped.stop.has_value());
  EXPECT_EQ(stopped.stop->kind, dosenv::StopKind::kHistoryClockBehind);
  EXPECT_EQ(ForgetRunsAfter({.path = path_}, "2026-12-22"), 1);
  EXPECT_EQ(ForgetRunsAfter({.path = path_}, "2026-12-22"), 0);
  const model::HistoryView view = Night("2026-12-24 03:00:00", {{.name = "Ann Lee", .calls = 16}});
  EXPECT_EQ(Show(OpenTable(view, PeriodKind::kWeek)), "Ann Lee=6");
  EXPECT_EQ(view.nights.size(), 3u);
  EXPECT_EQ(Query(path_, "SELECT count(*) FROM periods WHERE id LIKE '2056%'"),
            std::vector<std::string>{"0"});
  EXPECT_EQ(Query(path_, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

// Movement compares with the previous night's same table; where there was none (a list new in
// the settings, a list whose counter changed) there is none, and a closed period shows only the
// tables it had.
// Every night forgotten: the next night is a first night again, but of identities the history
// still has; a user who did not change keeps his counters for the night after.
TEST_F(HistoryTest, AfterEveryNightIsForgottenTheUsersStayWhoTheyWere) {
  Night("2026-12-21 03:00:00", {{.name = "Ann Lee", .calls = 5}, {.name = "Bo Ek", .calls = 3}});
  Night("2026-12-22 03:00:00", {{.name = "Ann Lee", .calls = 6}, {.name = "Bo Ek", .calls = 3}});
  EXPECT_EQ(ForgetRunsAfter({.path = path_}, "2026-12-20"), 2);
  Night("2026-12-23 03:00:00", {{.name = "Ann Lee", .calls = 6}, {.name = "Bo Ek", .calls = 4}});
  const model::HistoryView view = Night(
      "2026-12-24 03:00:00", {{.name = "Ann Lee", .calls = 8}, {.name = "Bo Ek", .calls = 4}});
  EXPECT_EQ(Show(OpenTable(view, PeriodKind::kWeek)), "Ann Lee=2");
  EXPECT_EQ(Query(path_, "SELECT count(*) FROM users"), std::vector<std::string>{"2"});
}

TEST_F(HistoryTest, ATableTheNightBeforeDidNotHaveHasNoMovement) {
  const std::vector<BoardUser> users = {
      {.name = "Ann Lee", .calls = 3, .messages = 4, .uploads = 7}};
  Night("2026-12-20 03:00:00", users, {history_test::List(model::Counter::kMessages, "TOPMSG")});
  Night("2026-12-21 03:00:00", users, {history_test::List(model::Counter::kMessages, "TOPMSG")});
  const model::HistoryView view = Night("2026-12-22 03:00:00", users,
                                        {history_test::List(model::Counter::kUploads, "TOPMSG"),
                                         history_test::List(model::Counter::kUploads, "TOPUP")});
  for (const model::RunTable& table : view.tables) {
    SCOPED_TRACE(table.list);
    EXPECT_EQ(Moves(table), table.list == kOwnKey ? "same" : "-");
  }
  ASSERT_FALSE(view.last_closed.empty());
  EXPECT_EQ(view.last_closed[0].span.id, "2026-12-14");
  ASSERT_EQ(view.last_closed[0].tables.size(), 1u);  // only the run's own list was there then
  EXPECT_EQ(view.last_closed[0].tables[0].list, kOwnKey);
}

// A user without a name tops October: he is in its places and its hall of fame, and so are
// the others after him.
// Identities gone for good are dropped: a host that starts every user's counters over every
// third night makes a new account of each in his record, whose old identity goes at once; a user
// missing from the file for more than 366 days is forgotten, and comes back as a new account.
// Only the hall of fame keeps an identity beyond that.
TEST_F(HistoryTest, IdentitiesGoneForGoodAreDroppedAndTheUsersTableStaysBounded) {
  const std::vector<std::string> names = {"Ann Lee", "Bo Ek", "Cy Dahl", "Di Berg", "Ed Moe"};
  for (int n = 0; n < 30; ++n) {
    std::vector<BoardUser> users;
    for (std::size_t u = 0; u < names.size(); ++u) {
      users.push_back({.name = names[u], .calls = 1 + n % 3 + static_cast<std::int32_t>(u)});
    }
    char time[32];
    std::snprintf(time, sizeof time, "2026-11-%02d 03:00:00", 1 + n);
    Night(time, users);
  }
  EXPECT_EQ(Query(path_, "SELECT count(*) FROM users WHERE id NOT IN (SELECT user FROM fame)"),
            std::vector<std::string>{"5"});
  Night("2027-01-05 03:00:00", {{.name = "Ann Lee", .calls = 40}, {.name = "Bo Ek", .calls = 40}});
  Night("2027-01-06 03:00:00", {{.name = "Ann Lee", .calls = 41}});
  EXPECT_EQ(Query(path_, "SELECT count(*) FROM users WHERE name = 'Bo Ek'"),
            std::vector<std::string>{"1"});
  Night("2028-01-07 03:00:00", {{.name = "Ann Lee", .calls = 42}});
  Night("2028-01-08 03:00:00", {{.name = "Ann Lee", .calls = 43}});
  EXPECT_EQ(Query(path_,
                  "SELECT count(*) FROM users WHERE name = 'Bo Ek' AND id NOT IN "
                  "(SELECT user FROM fame)"),
            std::vector<std::string>{"0"});
  // Back after more than a year: a new account, whose calls are all this week's growth.
  const model::HistoryView back = Night(
      "2028-01-09 03:00:00", {{.name = "Ann Lee", .calls = 43}, {.name = "Bo Ek", .calls = 45}});
  EXPECT_EQ(Show(OpenTable(back, PeriodKind::kWeek)), "Bo Ek=45 Ann Lee=1");
}

TEST_F(HistoryTest, AUserWithoutANameIsRecordedLikeAnyOther) {
  Night(
      "2026-10-30 03:00:00",
      {{.name = "", .calls = 0}, {.name = "Ann Lee", .calls = 0}, {.name = "Bo King", .calls = 0}});
  Night(
      "2026-10-31 03:00:00",
      {{.name = "", .calls = 9}, {.name = "Ann Lee", .calls = 5}, {.name = "Bo King", .calls = 2}});
  const model::HistoryView view = Night(
      "2026-11-01 03:00:00",
      {{.name = "", .calls = 9}, {.name = "Ann Lee", .calls = 5}, {.name = "Bo King", .calls = 2}});
  ASSERT_EQ(view.fame.size(), 3u);
  EXPECT_EQ(view.fame[0].name, "");
  EXPECT_EQ(view.fame[1].name, "Ann Lee");
  EXPECT_EQ(view.fame[2].name, "Bo King");
  ASSERT_EQ(view.last_closed.size(), 1u);
  EXPECT_EQ(view.last_closed[0].span.id, "2026-10");
  EXPECT_EQ(Show(view.last_closed[0].tables[0].places), "=9 Ann Lee=5 Bo King=2");
}

TEST_F(HistoryTest, AClosedMonthAndYearGoIntoTheHallOfFame) {
  const std::vector<model::TopList> lists = {history_test::List(model::Counter::kMessages, "msg")};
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
  EXPECT_EQ(next.last_closed[0].growth.ranked_count, 10);
}

TEST_F(HistoryTest, TheMonthsRaceFollowsTheTopFiveNightByNight) {
  Night("2026-12-01 03:00:00", {{.name = "A A", .calls = 0}, {.name = "B B", .calls = 0}});
  Night("2026-12-02 03:00:00", {{.name = "A A", .calls = 2}, {.name = "B B", .calls = 0}});
  const model::HistoryView view =
      Night("2026-12-03 03:00:00", {{.name = "A A", .calls = 3}, {.name = "B B", .calls = 5}}, {},
            kOwnKey);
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

TEST_F(HistoryTest, NamesAreStoredAsUtf8AndComeBackInTheCodePage) {
  const std::string name =
      "B\x9Brre \x8F"
      "berg";  // Børre Åberg in code page 865
  Night("2026-12-22 03:00:00", {{.name = name, .calls = 1}});
  const model::HistoryView view = Night("2026-12-23 03:00:00", {{.name = name, .calls = 4}});
  EXPECT_EQ(Show(OpenTable(view, PeriodKind::kWeek)), name + "=3");
  EXPECT_EQ(Query(path_, "SELECT name FROM users"), std::vector<std::string>{"Børre Åberg"});
  EXPECT_EQ(Query(path_, "SELECT DISTINCT name FROM tables"),
            std::vector<std::string>{"Børre Åberg"});
}

// A hundred nights of a board whose users call, leave for some nights, come back, are deleted
// and made anew, against a model of the rule kept here: each period's tables are every user's
// growth since its first run (from nothing for one who came later), and every growth figure is
// what they add up to.
TEST_F(HistoryTest, EveryPeriodsTablesAreEachUsersGrowthSinceItsFirstRun) {
  constexpr int kUsers = 30;
  std::mt19937 random(20270103);
  struct Account {
    std::string name;
    std::int32_t calls = 0;
    std::int32_t minutes = 0;
    bool away = false;
  };
  std::vector<Account> accounts;
  accounts.reserve(kUsers);
  for (int i = 0; i < kUsers; ++i) {
    accounts.push_back({.name = "User " + std::to_string(i % 20)});  // ten names twice
  }
  // The model: by period kind, each account's counters at the period's first run, or when he
  // was last seen if he was away then; none for an account new since.
  std::array<std::map<std::size_t, std::array<std::int32_t, 2>>, 3> baselines;
  std::map<std::size_t, std::array<std::int32_t, 2>> last_seen;
  std::array<std::string, 3> periods;
  for (int n = 0; n < 100; ++n) {
    std::tm moment{};
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 10;
    moment.tm_mday = 1 + n;
    moment.tm_hour = 12;
    std::mktime(&moment);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d 03:00:00", &moment);
    SCOPED_TRACE(text);
    std::vector<BoardUser> users;
    std::vector<std::size_t> who;
    // Twelve quiet nights in every 25, longer than a week: the users' state stands as stored.
    const bool quiet = n % 25 >= 13;
    for (std::size_t a = 0; a < accounts.size(); ++a) {
      Account& account = accounts[a];
      const bool can_be_away = a % 7 == 3;
      const auto roll = quiet ? 100U : static_cast<unsigned>(random() % 100);
      if (n > 0 && roll < 3 && !can_be_away && account.calls >= 2) {
        // Deleted, and another made with his name in his record, who has called once: an
        // account of his own, which grows from nothing.
        account.calls = 1;
        account.minutes = 0;
        for (auto& baseline : baselines) baseline[a] = {0, 0};
      } else if (roll < 40) {
        account.calls += static_cast<std::int32_t>(random() % 5);
        account.minutes += static_cast<std::int32_t>(random() % 90);
      }
      // Away for nine nights, then back.
      if (!quiet) account.away = n > 0 && can_be_away && (n / 9) % 2 == 1;
      if (account.away) continue;
      users.push_back({.name = account.name, .calls = account.calls, .minutes = account.minutes});
      who.push_back(a);
    }
    const model::HistoryView view = Night(text, users);
    for (std::size_t k = 0; k < 3; ++k) {
      if (view.open[k].span.id != periods[k]) {
        periods[k] = view.open[k].span.id;
        baselines[k] = last_seen;
        for (const std::size_t a : who) baselines[k][a] = {accounts[a].calls, accounts[a].minutes};
      }
      std::multimap<std::int32_t, std::string, std::greater<>> expected;
      std::int64_t calls = 0;
      std::int64_t minutes = 0;
      for (const std::size_t a : who) {
        const auto base = baselines[k].find(a);
        const std::array<std::int32_t, 2> from =
            base == baselines[k].end() ? std::array<std::int32_t, 2>{0, 0} : base->second;
        const std::int32_t grown_calls = std::max(0, accounts[a].calls - from[0]);
        calls += grown_calls;
        minutes += std::max(0, accounts[a].minutes - from[1]);
        if (grown_calls > 0) expected.emplace(grown_calls, accounts[a].name);
      }
      EXPECT_EQ(view.open[k].growth.ranked_count, calls) << view.open[k].span.id;
      EXPECT_EQ(view.open[k].growth.online_minutes, minutes) << view.open[k].span.id;
      // The values of the table are the model's ten best (ties may take either name).
      std::vector<std::int32_t> values;
      for (const auto& [value, name] : expected) {
        if (values.size() < model::kTopPlaces) values.push_back(value);
      }
      std::vector<std::int32_t> shown;
      for (const model::TopPlace& place : view.open[k].tables[0].places) {
        if (model::HoldsUser(place)) shown.push_back(place.value);
      }
      EXPECT_EQ(shown, values) << view.open[k].span.id;
    }
    for (const std::size_t a : who) last_seen[a] = {accounts[a].calls, accounts[a].minutes};
  }
  // No part's changes reach further back than a week of runs.
  EXPECT_EQ(Query(path_, "SELECT count(*) FROM changes WHERE run < (SELECT max(id) - 7 FROM runs)"),
            std::vector<std::string>{"0"});
  EXPECT_EQ(Query(path_, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

}  // namespace
}  // namespace history
