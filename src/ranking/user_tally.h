// SPDX-License-Identifier: MIT
// The ranking step of the scan: each user the scan hands on is totalled and offered to both
// TOP-10 tables, as the SysOp option, NotRanked and the "@" mark decide.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "model/sysop_mode.h"
#include "model/top_list.h"
#include "model/top_table.h"
#include "model/totals.h"
#include "model/user.h"
#include "ranking/exclusion_list.h"
#include "ranking/rank_table.h"

namespace ranking {

// The two tables of one list of the settings file, ranked by its counter's fields.
struct ListStanding {
  model::Counter counter = model::Counter::kCalls;
  model::CounterFields fields;
  model::TopTable all_time_top;  // by the count
  model::TopTable period_top;    // by the count minus the count at reset
};

// Every counter a list can rank, model::Counter as the index.
inline constexpr std::size_t kCounterKinds = 5;
static_assert(static_cast<std::size_t>(model::Counter::kTimeOnLine) + 1 == kCounterKinds);

// For each counter, the least value that may enter one of its tables, all-time and since the
// reset (the least place 10 of them; the largest value for a counter no table ranks). A user
// below the gate in every counter enters no table, which ten loads and compares tell without a
// walk through the lists. Tables only ever raise their place 10, so a gate taken before later
// insertions lets more users through than it need, never fewer: it can only cost time.
struct EntryGate {
  std::array<std::int32_t, kCounterKinds> all_time;
  std::array<std::int32_t, kCounterKinds> period;
};

// The gate that lets every user through, for tables it was not taken of.
constexpr EntryGate OpenGate() {
  EntryGate gate{};
  gate.all_time.fill(std::numeric_limits<std::int32_t>::min());
  gate.period.fill(std::numeric_limits<std::int32_t>::min());
  return gate;
}

// What the users add up to. Starts at zero Totals and empty tables.
struct Standings {
  model::Totals totals;
  model::TopTable all_time_top;     // by RankedCount
  model::TopTable period_top;       // by RankedCount minus RankedCountAtReset
  std::vector<ListStanding> lists;  // the settings file's lists, in its order
  // For all of the tables above; kept by StandingsFor and OfferToEveryTable.
  EntryGate gate = OpenGate();
};

// Whether a user with these counters may enter a table the gate stands for.
inline bool PassesGate(const EntryGate& gate, const model::Totals& counters) {
  unsigned passes = 0;
  // Unrolled: each counter's fields are constants here, not member pointers to follow.
#pragma GCC unroll 5
  for (std::size_t i = 0; i < kCounterKinds; ++i) {
    const model::CounterFields fields = model::FieldsOf(static_cast<model::Counter>(i));
    const std::int32_t all_time = counters.*fields.value;
    const std::int32_t period = model::WrappingSub(all_time, counters.*fields.at_reset);
    passes |= static_cast<unsigned>(all_time >= gate.all_time[i]) |
              static_cast<unsigned>(period >= gate.period[i]);
  }
  return passes != 0;
}

// Standings with empty tables for each of `lists`.
Standings StandingsFor(const std::vector<model::TopList>& lists);

// Names of four or more characters are tested at the fourth character from the end, shorter
// ones at the first; the host marks some accounts this way, and they are never ranked.
inline constexpr std::size_t kAtMarkFromEnd = 4;
inline bool MarkedWithAt(std::string_view name) {
  if (name.empty()) return false;
  const std::size_t index = name.size() >= kAtMarkFromEnd ? name.size() - kAtMarkFromEnd : 0;
  return name[index] == '@';
}

// Offers a name with its counters to both tables. The value tests come first: nearly every user
// of a big board is below place 10 of both tables, and only one who may enter needs his name cut
// to a table's width and looked up in the exclusion list.
// `record`: where the user stands in USERS.DAT, which his places keep.
void OfferToBoth(Standings& standings, std::string_view name, const model::Totals& counters,
                 const ExclusionList& exclusions, std::uint32_t record = 0);

// The same for the two tables of a list.
void OfferToList(ListStanding& list, std::string_view name, const model::Totals& counters,
                 const ExclusionList& exclusions, std::uint32_t record = 0);

// Offers a user who may be ranked to the run's own tables and to every list's, the gate first,
// then each table's value test, and brings the gate up to date. Out of line, and reached only
// as the last step, so that a run without lists pays no more than the test for them.
void OfferToEveryTable(Standings& standings, std::string_view name, const model::Totals& counters,
                       const ExclusionList& exclusions, std::uint32_t record = 0);

// Record 0: totalled unless the mode is None; under Include also offered as "<name> (SysOp)",
// which neither NotRanked nor the "@" mark keeps out.
void TallySysOp(Standings& standings, const model::User& sysop, model::SysOpMode mode,
                const ExclusionList& exclusions);

// Every other record: totalled; offered unless NotRanked or marked with "@". Inline, with the
// value tests, because the scan hands on every record of a big board.
inline void TallyUser(Standings& standings, const model::User& user,
                      const ExclusionList& exclusions) {
  model::AddToTotals(standings.totals, user.counters);
  if (user.not_ranked || MarkedWithAt(user.name)) return;
  if (!standings.lists.empty()) {
    OfferToEveryTable(standings, user.name, user.counters, exclusions, user.record);
    return;
  }
  const std::int32_t all_time = user.counters.ranked_count;
  const std::int32_t period =
      model::WrappingSub(user.counters.ranked_count, user.counters.ranked_count_at_reset);
  if (!MayEnter(standings.all_time_top, all_time) && !MayEnter(standings.period_top, period)) {
    return;
  }
  OfferToBoth(standings, user.name, user.counters, exclusions, user.record);
}

}  // namespace ranking
