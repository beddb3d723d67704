// SPDX-License-Identifier: MIT
// The history's calendar, its growth tables and the movement of places, on values made here.
#include "history/period_tables.h"

#include <gtest/gtest.h>

#include "history/periods.h"
#include "history_fixture.h"

namespace history {
namespace {

using history_test::At;
using history_test::Show;
using model::PeriodKind;
using model::WeekStart;

TEST(PeriodsTest, ARunFallsInItsWeekMonthAndYearOnTheLocalCalendar) {
  struct Case {
    const char* time;
    WeekStart start;
    const char* week;
    const char* month;
    const char* year;
  };
  const Case cases[] = {
      {"2026-12-24 03:00:00", WeekStart::kMonday, "2026-12-21", "2026-12", "2026"},  // Thursday
      {"2026-12-24 03:00:00", WeekStart::kSunday, "2026-12-20", "2026-12", "2026"},
      {"2026-12-21 00:00:00", WeekStart::kMonday, "2026-12-21", "2026-12", "2026"},  // Monday
      {"2026-12-27 23:59:59", WeekStart::kMonday, "2026-12-21", "2026-12", "2026"},  // Sunday
      {"2026-12-27 00:00:00", WeekStart::kSunday, "2026-12-27", "2026-12", "2026"},
      {"2026-12-26 23:59:59", WeekStart::kSunday, "2026-12-20", "2026-12", "2026"},  // Saturday
      // A week across the new year belongs to the day it starts on.
      {"2027-01-01 03:00:00", WeekStart::kMonday, "2026-12-28", "2027-01", "2027"},
      {"2027-01-02 03:00:00", WeekStart::kSunday, "2026-12-27", "2027-01", "2027"},
      {"2028-02-29 03:00:00", WeekStart::kMonday, "2028-02-28", "2028-02", "2028"},
      {"2028-03-01 03:00:00", WeekStart::kSunday, "2028-02-27", "2028-03", "2028"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(PeriodId(PeriodKind::kWeek, At(c.time), c.start), c.week);
    EXPECT_EQ(PeriodId(PeriodKind::kMonth, At(c.time), c.start), c.month);
    EXPECT_EQ(PeriodId(PeriodKind::kYear, At(c.time), c.start), c.year);
    EXPECT_EQ(TimeText(At(c.time)), c.time);
  }
  EXPECT_FALSE(ParseTimeText("2026-12-24 03:00").has_value());
  EXPECT_FALSE(ParseTimeText("2026-12-24T03:00:0x").has_value());
}

SeenUser User(const char* name, std::int32_t calls, RankAs rank = RankAs::kName) {
  SeenUser user;
  user.name = name;
  user.counters[static_cast<std::size_t>(model::Counter::kCalls)] = calls;
  user.counters[static_cast<std::size_t>(model::Counter::kUploads)] =
      model::WrappingAdd(calls, calls);
  user.rank = rank;
  return user;
}

TEST(PeriodTablesTest, GrowthIsRankedByTheRulesOfTonightsTables) {
  struct Offer {
    SeenUser user;
    std::int32_t baseline_calls;
  };
  struct Case {
    const char* name;
    std::vector<Offer> offers;
    std::string calls;    // the table of calls
    std::string uploads;  // the table of uploads (baseline 0 for every user)
  };
  ranking::ExclusionList exclusions;
  exclusions.Add("hidden one");
  const Case cases[] = {
      {"by growth, not by count",
       {{User("Ann Lee", 50), 45}, {User("Bo Ek", 20), 10}},
       "Bo Ek=10 Ann Lee=5",
       "Ann Lee=100 Bo Ek=40"},
      {"ties by surname",
       {{User("Zed Abel", 7), 0}, {User("Al Berg", 7), 0}},
       "Zed Abel=7 Al Berg=7",
       "Zed Abel=14 Al Berg=14"},
      {"excluded, never ranked, no growth",
       {{User("Hidden One", 9), 0},
        {User("Not Ranked", 9, RankAs::kNever), 0},
        {User("Idle Man", 4), 4}},
       "",
       "Idle Man=8"},
      {"the SysOp under his mark",
       {{User("Sys Op", 9, RankAs::kSysOp), 1}},
       "Sys Op (SysOp)=8",
       "Sys Op (SysOp)=18"},
      // A counter that wrapped round 2^31 still grew by the difference.
      {"wrapping growth",
       {{User("Big One", INT32_MIN + 2), INT32_MAX - 1}},
       "Big One=4",
       "Big One=4"},
  };
  const std::vector<ListKey> lists = {{"TOP", model::Counter::kCalls},
                                      {"UP", model::Counter::kUploads}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GrowthTables tables(lists);
    for (const Offer& offer : c.offers) {
      Counters baseline{};
      baseline[static_cast<std::size_t>(model::Counter::kCalls)] = offer.baseline_calls;
      tables.Offer(offer.user, baseline, exclusions);
    }
    EXPECT_EQ(Show(tables.tables()[0]), c.calls);
    EXPECT_EQ(Show(tables.tables()[1]), c.uploads);
  }
}

// Twelve users tie at place 10 and above, offered in the order that makes every one of them
// meet a full table: the ten first by surname stay.
TEST(PeriodTablesTest, TiesAtPlaceTenAreBrokenBySurname) {
  const std::vector<ListKey> lists = {{"TOP", model::Counter::kCalls}};
  const ranking::ExclusionList exclusions;
  GrowthTables tables(lists);
  for (const char* surname : {"Lund", "Kahn", "Juel", "Ives", "Hald", "Gran", "Falk", "Eide",
                              "Dahl", "Berg", "Aas", "Moe"}) {
    tables.Offer(User((std::string("Al ") + surname).c_str(), 3), {}, exclusions);
  }
  EXPECT_EQ(Show(tables.tables()[0]),
            "Al Aas=3 Al Berg=3 Al Dahl=3 Al Eide=3 Al Falk=3 Al Gran=3 Al Hald=3 Al Ives=3 "
            "Al Juel=3 Al Kahn=3");
}

TEST(PeriodTablesTest, AListIsItsBulletinUpperCasedAfterTheRunsOwn) {
  const std::vector<model::TopList> lists = {{.counter = model::Counter::kMessages,
                                              .bulletin = "c:\\bbs\\msg",
                                              .texts = {},
                                              .periods = {}}};
  const std::vector<ListKey> keys = ListsOf("c:\\bbs\\top", lists);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].list, "C:\\BBS\\TOP");
  EXPECT_EQ(keys[0].counter, model::Counter::kCalls);
  EXPECT_EQ(keys[1].list, "C:\\BBS\\MSG");
  EXPECT_EQ(keys[1].counter, model::Counter::kMessages);
}

model::TopTable Table(std::initializer_list<const char*> names) {
  model::TopTable table{};
  std::size_t place = 0;
  for (const char* name : names) table[place++] = {name, static_cast<std::int32_t>(100 - place)};
  return table;
}

TEST(PeriodTablesTest, EachPlaceMovesAgainstThePreviousRunsSameTable) {
  using Kind = model::Movement::Kind;
  const model::TopTable before = Table({"A", "B", "C", "D"});
  const model::TableMovement moved = MovementOf(Table({"C", "A", "E", "D"}), &before);
  EXPECT_EQ(moved[0], (model::Movement{Kind::kUp, 2}));
  EXPECT_EQ(moved[1], (model::Movement{Kind::kDown, 1}));
  EXPECT_EQ(moved[2], (model::Movement{Kind::kNew, 0}));
  EXPECT_EQ(moved[3], (model::Movement{Kind::kSame, 0}));
  EXPECT_EQ(moved[4], (model::Movement{Kind::kNone, 0}));  // empty
  const model::TopTable empty{};
  EXPECT_EQ(MovementOf(Table({"A"}), &empty)[0], (model::Movement{Kind::kNew, 0}));
  EXPECT_EQ(MovementOf(Table({"A"}), nullptr)[0], (model::Movement{Kind::kNone, 0}));
}

}  // namespace
}  // namespace history
