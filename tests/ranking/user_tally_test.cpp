// SPDX-License-Identifier: MIT
// The ranking step: what each user adds to the totals and to both tables.
#include "ranking/user_tally.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace ranking {
namespace {

// Passes users to TallyUser and the SysOp's record to TallySysOp, then inspects the Standings they
// fill: totals, an all-time table, a period table ranked by the count less its value at reset, and
// any lists set up through StandingsFor. Totals take in each user given to TallyUser, even one
// kept out of the tables by an "@" mark, the not_ranked flag or an exclusion. For the SysOp, the
// mode decides between nothing, totals alone, or totals and tables. Calls on one Standings add up,
// so separate cases start with a new one.
model::User Ranked(std::string_view name, std::int32_t count, std::int32_t at_reset = 0) {
  return {.name = name, .counters = {.ranked_count = count, .ranked_count_at_reset = at_reset}};
}

// Sets only the counter to rank by and leaves the other fields at their defaults.
model::TopList ListOf(model::Counter counter) {
  model::TopList list;
  list.counter = counter;
  return list;
}

// Gives the names in rank order and skips places with value 0, so the unfilled end of a table
// disappears. An empty name with a nonzero value would be kept.
std::vector<std::string> Names(const model::TopTable& table) {
  std::vector<std::string> names;
  for (const model::TopPlace& entry : table) {
    if (entry.value != 0) names.push_back(entry.name.str());
  }
  return names;
}

TEST(UserTallyTest, SumsAllTenCountersAndRanksBothTables) {
  // The ten counters all differ, so a value added to the wrong total would show. Those that Bob's
  // record leaves out add nothing.
  const model::User ann{.name = "Ann Lee",
                        .counters = {.counter_a = 1,
                                     .counter_a_at_reset = 2,
                                     .ranked_count = 70,
                                     .ranked_count_at_reset = 60,
                                     .online_minutes = 9,
                                     .online_minutes_at_reset = 10,
                                     .counter_c = 5,
                                     .counter_c_at_reset = 6,
                                     .counter_b = 3,
                                     .counter_b_at_reset = 4}};
  const model::User bob{.name = "Bob King",
                        .counters = {.counter_a = 100,
                                     .ranked_count = 50,
                                     .ranked_count_at_reset = 20,
                                     .online_minutes = 1000}};
  Standings standings;
  ExclusionList none;
  TallyUser(standings, ann, none);
  TallyUser(standings, bob, none);
  const model::Totals& totals = standings.totals;
  EXPECT_EQ(totals.counter_a, 101);
  EXPECT_EQ(totals.counter_a_at_reset, 2);
  EXPECT_EQ(totals.counter_b, 3);
  EXPECT_EQ(totals.counter_b_at_reset, 4);
  EXPECT_EQ(totals.counter_c, 5);
  EXPECT_EQ(totals.counter_c_at_reset, 6);
  EXPECT_EQ(totals.ranked_count, 120);
  EXPECT_EQ(totals.ranked_count_at_reset, 80);
  EXPECT_EQ(totals.online_minutes, 1009);
  EXPECT_EQ(totals.online_minutes_at_reset, 10);
  EXPECT_EQ(Names(standings.all_time_top), (std::vector<std::string>{"Ann Lee", "Bob King"}));
  // The order turns round for the period: Ann has 70 - 60 = 10 and Bob 50 - 20 = 30, although Ann
  // leads the all-time table by 70 to 50.
  EXPECT_EQ(Names(standings.period_top), (std::vector<std::string>{"Bob King", "Ann Lee"}));
  EXPECT_EQ(standings.period_top[0].value, 30);
}

TEST(UserTallyTest, TheSysOpOptionDecidesWhatTheSysOpsRecordCounts) {
  struct Case {
    model::SysOpMode mode;
    std::int32_t totals_ranked;
    std::vector<std::string> all_time;
  };
  // The SysOp brings 500 and Ann 5. None leaves the total at 5, TotalsOnly makes it 505 without a
  // table entry, and Include makes it 505 and also ranks the SysOp with " (SysOp)" after the name.
  const Case cases[] = {
      {model::SysOpMode::None, 5, {"Ann Lee"}},
      {model::SysOpMode::TotalsOnly, 505, {"Ann Lee"}},
      {model::SysOpMode::Include, 505, {"Big Boss (SysOp)", "Ann Lee"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Standings standings;
    ExclusionList none;
    TallySysOp(standings, Ranked("Big Boss", 500, 100), c.mode, none);
    TallyUser(standings, Ranked("Ann Lee", 5), none);
    EXPECT_EQ(standings.totals.ranked_count, c.totals_ranked);
    EXPECT_EQ(Names(standings.all_time_top), c.all_time);
  }
}

TEST(UserTallyTest, TheSysOpsCandidateNameIsCutTo30AndSkipsTheUserTests) {
  // 25 characters plus " (SysOp)" keeps " (Sys"; an "@" name and NotRanked do not apply to it.
  model::User sysop = Ranked("ABCDEFGHIJKLMNOPQRSTUVWXY", 10, 4);
  sysop.not_ranked = true;
  Standings standings;
  ExclusionList none;
  TallySysOp(standings, sysop, model::SysOpMode::Include, none);
  EXPECT_EQ(Names(standings.all_time_top),
            std::vector<std::string>{"ABCDEFGHIJKLMNOPQRSTUVWXY (Sys"});
  // The SysOp's period value is worked out like a user's: 10 - 4 = 6.
  EXPECT_EQ(standings.period_top[0].value, 6);
  Standings at_name;
  TallySysOp(at_name, Ranked("@", 10), model::SysOpMode::Include, none);
  EXPECT_EQ(Names(at_name.all_time_top), std::vector<std::string>{"@ (SysOp)"});
}

TEST(UserTallyTest, NamesMarkedWithAtAndNotRankedUsersAreTotalledButNotRanked) {
  // The flag says whether the name may be ranked. In these cases a name is marked when "@" comes
  // first or at least three characters follow it: "A@CDE" is marked, "AB@DE" and "x@yz" are not.
  const std::pair<const char*, bool> cases[] = {
      {"ABCD@XYZ", false}, {"@", false},     {"@BC", false},  {"AB@", true},  {"ABC@", true},
      {"", true},          {"A@CDE", false}, {"AB@DE", true}, {"x@yz", true}, {"@BCD", false},
  };
  ExclusionList none;
  for (const auto& [name, ranked] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(MarkedWithAt(name), !ranked);
    Standings standings;
    TallyUser(standings, Ranked(name, 7), none);
    EXPECT_EQ(standings.totals.ranked_count, 7);
    // Looks at the value and not the name, because the empty name is ranked here and its text
    // would look the same as an unfilled place.
    EXPECT_EQ(standings.all_time_top[0].value, ranked ? 7 : 0);
  }
  // Without the flag this name would be ranked, so the flag alone keeps it out.
  model::User not_ranked = Ranked("Ann Lee", 7);
  not_ranked.not_ranked = true;
  Standings standings;
  TallyUser(standings, not_ranked, none);
  EXPECT_EQ(standings.totals.ranked_count, 7);
  EXPECT_EQ(standings.all_time_top[0].value, 0);
}

TEST(UserTallyTest, TotalsAndDifferencesWrapAroundAt32Bits) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  model::User big = Ranked("Big One", kMax, kMin);  // the difference wraps to -1
  big.counters.online_minutes = kMax;
  Standings standings;
  ExclusionList none;
  for (const model::User& user : {big, big, Ranked("Small", 5, 9)}) {
    TallyUser(standings, user, none);
  }
  // Twice the maximum is 4294967294, which is -2 in 32 bits; Small then brings the total to 3.
  EXPECT_EQ(standings.totals.ranked_count, -2 + 5);
  // Small has no online minutes, so this total stays at the -2 left by the two big records.
  EXPECT_EQ(standings.totals.online_minutes, -2);
  // The same record tallied twice takes two places: entries are not merged by name.
  EXPECT_EQ(Names(standings.all_time_top),
            (std::vector<std::string>{"Big One", "Big One", "Small"}));
  EXPECT_EQ(Names(standings.period_top), std::vector<std::string>{});  // -1 and -4 never enter
}

TEST(UserTallyTest, NamesAreCutTo30ForTheTablesAndTheExclusions) {
  // The cut name is the one looked up: a longer name whose first 30 characters are excluded
  // stays out.
  const std::string long_name = std::string(30, 'N') + "MORE";
  ExclusionList exclusions;
  exclusions.Add("john smith");
  // Stored from lower-case letters, yet it must stop the upper-case "X" name below, whose first 30
  // characters are the same once folded.
  exclusions.Add(std::string(30, 'x'));
  Standings standings;
  TallyUser(standings, Ranked(std::string(255, 'M'), 3), exclusions);
  TallyUser(standings, Ranked("John Smith", 9), exclusions);
  TallyUser(standings, Ranked(std::string(30, 'X') + "tail", 8), exclusions);
  TallyUser(standings, Ranked(long_name, 2), exclusions);
  EXPECT_EQ(Names(standings.all_time_top),
            (std::vector<std::string>{std::string(30, 'M'), std::string(30, 'N')}));
  // 3 + 9 + 8 + 2: the two excluded users still count in the totals.
  EXPECT_EQ(standings.totals.ranked_count, 22);
}

TEST(UserTallyTest, OnlyAValueStrictlyBelowPlace10OfAFullTableStaysOut) {
  // Ten users of 50 fill both tables; place 10 is the last by surname key: "ZZZ Zed".
  Standings standings;
  ExclusionList exclusions;
  exclusions.Add("Aaa Excluded");
  std::vector<std::string> names;
  names.reserve(10);
  // These names have the keys "NAMEMID0" to "NAMEMID8", all smaller than "ZZZZED", so at equal
  // values Zed ends up last.
  for (int i = 0; i < 9; ++i) names.push_back("Mid" + std::to_string(i) + " Name");
  names.push_back("Zed ZZZ");
  for (const std::string& name : names) TallyUser(standings, Ranked(name, 50), exclusions);
  // An assertion that stops the test, since the steps below mean nothing unless the table is full
  // with Zed in place 10.
  ASSERT_EQ(standings.all_time_top[9].name.str(), "Zed ZZZ");
  TallyUser(standings, Ranked("Low One", 49), exclusions);       // below: stays out
  TallyUser(standings, Ranked("Aaa Excluded", 50), exclusions);  // would enter, but excluded
  EXPECT_EQ(standings.all_time_top[9].name.str(), "Zed ZZZ");
  TallyUser(standings, Ranked("Kim Aaa", 50), exclusions);  // a tie that wins by surname key
  // The key "AAAKIM" sorts before "NAMEMID0", so Kim goes straight to place 1. The rest move down
  // one, Zed drops out and Mid8 becomes the tenth.
  EXPECT_EQ(standings.all_time_top[0].name.str(), "Kim Aaa");
  EXPECT_EQ(standings.all_time_top[9].name.str(), "Mid8 Name");
  // Counts at reset are 0 here, so the period table goes through the same changes.
  EXPECT_EQ(standings.period_top[0].name.str(), "Kim Aaa");
  EXPECT_EQ(standings.totals.ranked_count, 10 * 50 + 49 + 50 + 50);
}

TEST(UserTallyTest, AUserWhoMayEnterOnlyOneTableEntersThatOne) {
  Standings standings;
  ExclusionList none;
  for (int i = 0; i < 10; ++i) {
    TallyUser(standings, Ranked("Old" + std::to_string(i), 100, 0), none);  // period 100 each
  }
  TallyUser(standings, Ranked("New Comer", 5, 0), none);     // enters neither
  // 500 beats the 100s of the all-time table, but 500 - 499 = 1 is below the 100 in place 10 of
  // the period table. Each table has to be judged by its own value.
  TallyUser(standings, Ranked("Big Past", 500, 499), none);  // all-time only: period is 1
  EXPECT_EQ(standings.all_time_top[0].name.str(), "Big Past");
  for (const model::TopPlace& place : standings.period_top) EXPECT_EQ(place.value, 100);
}

// A list of the settings file keeps today's rules for its own counter: an excluded uploader, a
// NotRanked one, one marked with "@", ties by the surname key, and only positive values; the
// run's own tables go on ranking the calls, and a second list its own counter, in one pass.
TEST(UserTallyTest, AnUploadsListRanksByItsCounterUnderTheSameRules) {
  // Online minutes are set to twice the uploads, so both lists rank the users alike but hold
  // different values. A list that read the wrong counter would show up in the values.
  const auto uploader = [](std::string_view name, std::int32_t uploads, std::int32_t at_reset,
                           std::int32_t calls, bool not_ranked = false) {
    return model::User{.name = name,
                       .counters = {.ranked_count = calls,
                                    .online_minutes = 2 * uploads,
                                    .counter_b = uploads,
                                    .counter_b_at_reset = at_reset},
                       .not_ranked = not_ranked};
  };
  // The order given here is the order of standings.lists: uploads at 0, time on line at 1.
  Standings standings =
      StandingsFor({ListOf(model::Counter::kUploads), ListOf(model::Counter::kTimeOnLine)});
  ExclusionList exclusions;
  exclusions.Add("Eve Excluded");
  const model::User users[] = {
      uploader("Ann Lee", 30, 10, 1),          uploader("Eve Excluded", 90, 0, 2),
      uploader("Nils Hidden", 80, 0, 3, true), uploader("Mark@BBS", 70, 0, 4),
      uploader("Zed Abel", 30, 25, 5),  // ties Ann Lee: "ABELZED" before "LEEANN"
      uploader("Cal Nobody", 0, 0, 6),  // no uploads: in no uploads table
      uploader("Dora Dunn", 12, 0, 7),
  };
  for (const model::User& user : users) TallyUser(standings, user, exclusions);

  // Stops the test before lists[0] and lists[1] are indexed if the number of lists is wrong.
  ASSERT_EQ(standings.lists.size(), 2U);
  const ListStanding& uploads = standings.lists[0];
  EXPECT_EQ(Names(uploads.all_time_top),
            (std::vector<std::string>{"Zed Abel", "Ann Lee", "Dora Dunn"}));
  EXPECT_EQ(uploads.all_time_top[0].value, 30);
  // Uploads since the reset are 30 - 10 = 20 for Ann, 12 for Dora and 30 - 25 = 5 for Zed, so Zed
  // falls from first to last.
  EXPECT_EQ(Names(uploads.period_top),
            (std::vector<std::string>{"Ann Lee", "Dora Dunn", "Zed Abel"}));
  EXPECT_EQ(uploads.period_top[0].value, 20);
  EXPECT_EQ(Names(standings.lists[1].all_time_top),
            (std::vector<std::string>{"Zed Abel", "Ann Lee", "Dora Dunn"}));
  // Dora's 12 uploads give 24 minutes.
  EXPECT_EQ(standings.lists[1].all_time_top[2].value, 24);
  // The run's own tables still rank the calls, and the Totals are counted once.
  EXPECT_EQ(Names(standings.all_time_top),
            (std::vector<std::string>{"Dora Dunn", "Cal Nobody", "Zed Abel", "Ann Lee"}));
  // 30 + 90 + 80 + 70 + 30 + 0 + 12, with the excluded, hidden and marked users included. Two
  // lists in the same pass do not count anyone twice.
  EXPECT_EQ(standings.totals.counter_b, 312);
}

// Under the option S the SysOp enters every list as "<name> (SysOp)".
TEST(UserTallyTest, TheSysOpEntersEveryListUnderTheIncludeOption) {
  Standings standings = StandingsFor({ListOf(model::Counter::kMessages)});
  const model::User sysop{.name = "Siv", .counters = {.counter_a = 9, .counter_a_at_reset = 4}};
  TallySysOp(standings, sysop, model::SysOpMode::Include, ExclusionList{});
  EXPECT_EQ(Names(standings.lists[0].all_time_top), std::vector<std::string>{"Siv (SysOp)"});
  // 9 - 4 = 5: a list's period table subtracts the value at reset of its own counter.
  EXPECT_EQ(standings.lists[0].period_top[0].value, 5);

  // A new Standings, so that the entry made under Include above cannot be seen here.
  Standings totals_only = StandingsFor({ListOf(model::Counter::kMessages)});
  TallySysOp(totals_only, sysop, model::SysOpMode::TotalsOnly, ExclusionList{});
  EXPECT_EQ(Names(totals_only.lists[0].all_time_top), std::vector<std::string>{});
  EXPECT_EQ(totals_only.totals.counter_a, 9);
}

// The gate in front of the lists only saves time: many users with counters of every size, some
// wrapped past 2^31 or below their value at the reset, and lists that rank one counter twice
// and one not at all, give the tables that offering each user to each table, ungated, gives.
TEST(UserTallyTest, TheGateInFrontOfTheListsChangesNoTable) {
  const std::vector<model::TopList> lists = {
      ListOf(model::Counter::kUploads), ListOf(model::Counter::kTimeOnLine),
      ListOf(model::Counter::kUploads), ListOf(model::Counter::kCalls)};
  Standings gated = StandingsFor(lists);
  Standings every = StandingsFor(lists);
  ExclusionList exclusions;
  exclusions.Add("User 17");
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t limit) {
    seed = seed * 1664525U + 1013904223U;
    return static_cast<std::int32_t>((seed >> 8) % limit);
  };
  for (int i = 0; i < 5000; ++i) {
    const std::string name = "User " + std::to_string(i);
    model::Totals counters{};
    for (std::int32_t model::Totals::*field :
         {&model::Totals::counter_a, &model::Totals::ranked_count, &model::Totals::online_minutes,
          &model::Totals::counter_c, &model::Totals::counter_b}) {
      // Mostly small values; now and then one near the ends of the 32-bit range.
      counters.*field = next(8) == 0 ? std::numeric_limits<std::int32_t>::max() - next(1000)
                                     : next(1U << (4 + i % 20));
    }
    counters.counter_b_at_reset =
        next(4) == 0 ? model::WrappingAdd(counters.counter_b, next(50)) : next(100);
    counters.online_minutes_at_reset = next(3) == 0 ? -next(1000) : next(10);
    const model::User user{.name = name, .counters = counters};
    TallyUser(gated, user, exclusions);
    model::AddToTotals(every.totals, user.counters);
    OfferToBoth(every, user.name, user.counters, exclusions);
    for (ListStanding& list : every.lists) OfferToList(list, user.name, user.counters, exclusions);
  }
  const auto same = [](const model::TopTable& a, const model::TopTable& b) {
    for (std::size_t i = 0; i < model::kTopPlaces; ++i) {
      if (a[i].value != b[i].value || a[i].name.str() != b[i].name.str()) return false;
    }
    return true;
  };
  EXPECT_TRUE(same(gated.all_time_top, every.all_time_top));
  EXPECT_TRUE(same(gated.period_top, every.period_top));
  for (std::size_t i = 0; i < lists.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(same(gated.lists[i].all_time_top, every.lists[i].all_time_top));
    EXPECT_TRUE(same(gated.lists[i].period_top, every.lists[i].period_top));
  }
  // Some users entered late: the tables are full and not of the first ten users.
  EXPECT_NE(Names(gated.lists[0].period_top).size(), 0U);
}

}  // namespace
}  // namespace ranking
