// SPDX-License-Identifier: MIT
// The history's calendar, its growth tables and the movement of places, on values made here.
#include "history/period_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "history/growth.h"
#include "history/periods.h"
#include "history_fixture.h"
#include "ranking/rank_table.h"
#include "textutil/upcase.h"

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

// The growth of a user with `calls` more calls, and twice as many more uploads.
Growth CallsGrown(std::int32_t calls) {
  Growth growth{};
  growth[static_cast<std::size_t>(model::Counter::kCalls)] = calls;
  growth[static_cast<std::size_t>(model::Counter::kUploads)] = 2 * calls;
  return growth;
}

struct Offered {
  const char* name;
  std::int32_t calls;
  RankAs rank = RankAs::kName;
};

std::vector<model::TopTable> Offer(const std::vector<Offered>& offers,
                                   const ranking::ExclusionList& exclusions = {}) {
  const std::vector<ListKey> lists = {{"TOP", model::Counter::kCalls},
                                      {"UP", model::Counter::kUploads}};
  GrowthTables tables(lists);
  for (std::size_t i = 0; i < offers.size(); ++i) {
    GrowthTables::NameOf name_of;
    tables.Offer(
        {.record = static_cast<std::uint32_t>(i), .name = offers[i].name, .rank = offers[i].rank},
        CallsGrown(offers[i].calls), exclusions, name_of);
  }
  return tables.tables();
}

TEST(PeriodTablesTest, GrowthIsRankedByTheRulesOfTonightsTables) {
  struct Case {
    const char* name;
    std::vector<Offered> offers;
    std::string calls;    // the table of calls
    std::string uploads;  // the table of uploads
  };
  ranking::ExclusionList exclusions;
  exclusions.Add("hidden one");
  const Case cases[] = {
      {"by growth", {{"Ann Lee", 5}, {"Bo Ek", 10}}, "Bo Ek=10 Ann Lee=5", "Bo Ek=20 Ann Lee=10"},
      {"ties by surname",
       {{"Zed Abel", 7}, {"Al Berg", 7}},
       "Zed Abel=7 Al Berg=7",
       "Zed Abel=14 Al Berg=14"},
      {"excluded, never ranked, no growth",
       {{"Hidden One", 9}, {"Not Ranked", 9, RankAs::kNever}, {"Idle Man", 0}},
       "",
       ""},
      {"the SysOp under his mark",
       {{"Sys Op", 8, RankAs::kSysOp}},
       "Sys Op (SysOp)=8",
       "Sys Op (SysOp)=16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<model::TopTable> tables = Offer(c.offers, exclusions);
    EXPECT_EQ(Show(tables[0]), c.calls);
    EXPECT_EQ(Show(tables[1]), c.uploads);
  }
}

// Twelve users tie at place 10 and above: the ten first by surname stay, then by their records,
// whatever order they are offered in, as users the history matches only after the scan are.
TEST(PeriodTablesTest, TiesGoBySurnameThenByRecordInAnyOrderOfOffers) {
  const std::vector<ListKey> lists = {{"TOP", model::Counter::kCalls}};
  const ranking::ExclusionList exclusions;
  const std::vector<std::string> names = {"Al Lund", "Al Kahn", "Al Juel", "Al Ives", "Al Hald",
                                          "Al Gran", "Al Falk", "Al Eide", "Al Dahl", "Al Berg",
                                          "Al Aas",  "Al Moe",  "Bo Aas"};
  const std::string expected =
      "Al Aas=3 Bo Aas=3 Al Berg=3 Al Dahl=3 Al Eide=3 Al Falk=3 Al Gran=3 Al Hald=3 Al Ives=3 "
      "Al Juel=3";
  for (const bool backwards : {false, true}) {
    SCOPED_TRACE(backwards ? "offered backwards" : "offered in the file's order");
    GrowthTables tables(lists);
    for (std::size_t n = 0; n < names.size(); ++n) {
      const std::size_t i = backwards ? names.size() - 1 - n : n;
      GrowthTables::NameOf name_of;
      tables.Offer(
          {.record = static_cast<std::uint32_t>(i), .name = names[i], .rank = RankAs::kName},
          CallsGrown(3), exclusions, name_of);
    }
    EXPECT_EQ(Show(tables.tables()[0]), expected);
  }
  // Two users of one name and one growth: the one further up the file first.
  GrowthTables tables(lists);
  for (const std::uint32_t record : {7u, 3u}) {
    GrowthTables::NameOf name_of;
    tables.Offer({.record = record, .name = "Jo Sand", .rank = RankAs::kName}, CallsGrown(2),
                 exclusions, name_of);
  }
  EXPECT_EQ(tables.tables()[0][0].record, 3u);
  EXPECT_EQ(tables.tables()[0][1].record, 7u);
}

// Hundreds of users with few growths and few surnames, most of them tying with place 10, offered
// in a random order to tables of two lists of calls and one of uploads: each table is the ten
// first by growth, surname key and record, as a sort of every offer makes it.
TEST(PeriodTablesTest, ManyTiesWithPlaceTenMakeTheTablesASortMakes) {
  const std::vector<ListKey> lists = {{"TOP", model::Counter::kCalls},
                                      {"TOPCALLS", model::Counter::kCalls},
                                      {"UP", model::Counter::kUploads}};
  const std::vector<std::string> words = {"Aas", "Berg", "Dahl", "\x86se", "Ek", "Lund", "Zed", ""};
  std::mt19937 random(20270103);
  struct User {
    std::uint32_t record;
    std::string name;
    Growth growth;
  };
  std::vector<User> users;
  for (std::uint32_t record = 1; record <= 600; ++record) {
    std::string name = words[random() % words.size()];
    if (random() % 4 != 0) name += " " + words[random() % words.size()];
    Growth growth{};
    growth[static_cast<std::size_t>(model::Counter::kCalls)] =
        static_cast<std::int32_t>(random() % 4);
    growth[static_cast<std::size_t>(model::Counter::kUploads)] =
        static_cast<std::int32_t>(random() % 3);
    users.push_back({record, name, growth});
  }
  std::vector<User> offered = users;
  std::shuffle(offered.begin(), offered.end(), random);
  const ranking::ExclusionList exclusions;
  GrowthTables tables(lists);
  for (const User& user : offered) {
    GrowthTables::NameOf name_of;
    tables.Offer({.record = user.record, .name = user.name, .rank = RankAs::kName}, user.growth,
                 exclusions, name_of);
  }
  for (std::size_t t = 0; t < lists.size(); ++t) {
    const auto c = static_cast<std::size_t>(lists[t].counter);
    std::vector<const User*> sorted;
    for (const User& user : users) {
      if (user.growth[c] > 0) sorted.push_back(&user);
    }
    const auto key = [](const User* user) {
      return ranking::SurnameKey(textutil::UpcaseByTable(user->name));
    };
    std::sort(sorted.begin(), sorted.end(), [&](const User* a, const User* b) {
      if (a->growth[c] != b->growth[c]) return a->growth[c] > b->growth[c];
      if (key(a) < key(b)) return true;
      if (key(b) < key(a)) return false;
      return a->record < b->record;
    });
    for (std::size_t place = 0; place < model::kTopPlaces; ++place) {
      SCOPED_TRACE(lists[t].list + " place " + std::to_string(place + 1));
      EXPECT_EQ(tables.tables()[t][place].record, sorted[place]->record);
      EXPECT_EQ(tables.tables()[t][place].value, sorted[place]->growth[c]);
    }
  }
}

TEST(GrowthTest, CountersGrowPastTheirSignAndNeverFall) {
  using internal::Counters;
  const Counters before = {INT32_MAX - 1, 10, 0, 0, 0};
  const Counters wrapped = {INT32_MIN + 2, 10, 0, 0, 0};  // four more calls, past 2^31
  EXPECT_TRUE(NoneFell(before, wrapped));
  EXPECT_EQ(Grown({}, before, wrapped)[0], 4);
  const Counters fewer = {INT32_MAX - 1, 9, 0, 0, 0};
  EXPECT_FALSE(NoneFell(before, fewer));
  EXPECT_EQ(Grown({}, before, fewer), (Growth{}));  // a counter that fell adds nothing
  EXPECT_EQ(Grown({INT32_MAX - 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {9, 0, 0, 0, 0})[0], INT32_MAX);
  EXPECT_EQ(FromNothing({-5, 3, 0, 0, 7}), (Growth{0, 3, 0, 0, 7}));
}

TEST(PeriodTablesTest, AListIsKnownByItsKeyAfterTheRunsOwn) {
  const std::vector<model::TopList> lists = {
      history_test::List(model::Counter::kMessages, "c:\\bbs\\msg")};
  const std::vector<ListKey> keys = ListsOf(model::ListKeyOf("c:\\bbs\\top"), lists);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], (ListKey{"C:\\BBS\\TOP", model::Counter::kCalls}));
  EXPECT_EQ(keys[1], (ListKey{"C:\\BBS\\MSG", model::Counter::kMessages}));
  // The key is the bulletin's letters upper-cased as DOS reads them, code page 865's too.
  EXPECT_EQ(model::ListKeyOf("top\x86"), "TOP\x8F");
}

model::TopTable Table(std::initializer_list<const char*> names) {
  model::TopTable table{};
  std::size_t place = 0;
  for (const char* name : names) table[place++] = {name, static_cast<std::int32_t>(100 - place), 0};
  return table;
}

TEST(PeriodTablesTest, EachPlaceMovesAgainstThePreviousNightsSameTableByWhoHoldsIt) {
  using Kind = model::Movement::Kind;
  const PlaceUsers unknown{};
  const model::TopTable before = Table({"A", "B", "C", "D"});
  const model::TableMovement moved =
      MovementOf(Table({"C", "A", "E", "D"}), unknown, &before, &unknown);
  EXPECT_EQ(moved[0], (model::Movement{Kind::kUp, 2}));
  EXPECT_EQ(moved[1], (model::Movement{Kind::kDown, 1}));
  EXPECT_EQ(moved[2], (model::Movement{Kind::kNew, 0}));
  EXPECT_EQ(moved[3], (model::Movement{Kind::kSame, 0}));
  EXPECT_EQ(moved[4], (model::Movement{Kind::kNone, 0}));  // empty
  const model::TopTable empty{};
  EXPECT_EQ(MovementOf(Table({"A"}), unknown, &empty, &unknown)[0],
            (model::Movement{Kind::kNew, 0}));
  // No such table the night before: no movement at all.
  EXPECT_EQ(MovementOf(Table({"A"}), unknown, nullptr, nullptr)[0],
            (model::Movement{Kind::kNone, 0}));
  // Two places of one name are two users: each is followed by who he is.
  const model::TopTable twins = Table({"Ann Lee", "Ann Lee"});
  const PlaceUsers first_second = {4, 9};
  const PlaceUsers second_first = {9, 4};
  EXPECT_EQ(MovementOf(twins, first_second, &twins, &first_second)[1],
            (model::Movement{Kind::kSame, 0}));
  EXPECT_EQ(MovementOf(twins, second_first, &twins, &first_second)[0],
            (model::Movement{Kind::kUp, 1}));
  const PlaceUsers newcomer = {4, 12};
  EXPECT_EQ(MovementOf(twins, newcomer, &twins, &first_second)[1],
            (model::Movement{Kind::kNew, 0}));
  // A night whose places do not tell who held them (recorded by an older version): by name,
  // each of its places taken once, so that the second of one name is not the first.
  const model::TableMovement by_name = MovementOf(twins, first_second, &twins, &unknown);
  EXPECT_EQ(by_name[0], (model::Movement{Kind::kSame, 0}));
  EXPECT_EQ(by_name[1], (model::Movement{Kind::kSame, 0}));
  EXPECT_EQ(MovementOf(Table({"B", "Ann Lee", "Ann Lee"}), unknown, &twins, &unknown)[2],
            (model::Movement{Kind::kDown, 1}));
  EXPECT_EQ(MovementOf(twins, first_second, &before, &unknown)[1],
            (model::Movement{Kind::kNew, 0}));
}

}  // namespace
}  // namespace history
