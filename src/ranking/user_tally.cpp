// SPDX-License-Identifier: MIT
// Totalling the users and offering them to both tables.
#include "ranking/user_tally.h"

#include <algorithm>
#include <limits>

#include "textutil/text.h"

namespace ranking {
namespace {

using model::kSysOpSuffix;

// Never inlined: its name work would give the scan's loop over the lists a stack frame of its
// own for every user, while nearly every user leaves that loop without an offer.
[[gnu::noinline]] void OfferToTables(model::TopTable& all_time_top, model::TopTable& period_top,
                                     std::string_view name, std::int32_t all_time,
                                     std::int32_t period, const ExclusionList& exclusions,
                                     std::uint32_t record) {
  // Both tests run before either insertion, so one cut of the name and one exclusion lookup serve
  // both tables. A value equal to place 10 passes here, and InsertRanked then settles the tie by
  // surname key, possibly leaving the table as it was.
  const bool to_all_time = MayEnter(all_time_top, all_time);
  const bool to_period = MayEnter(period_top, period);
  if (!to_all_time && !to_period) return;
  // The cut has to come before the lookup: Excludes turns down every name longer than an entry, so
  // an uncut long name would never match its own shortened entry.
  const model::TopName ranked_name(name);
  if (exclusions.Excludes(ranked_name)) return;
  if (to_all_time) InsertRanked(all_time_top, {ranked_name, all_time, record});
  if (to_period) InsertRanked(period_top, {ranked_name, period, record});
}

// The gate of the tables as they stand now.
EntryGate GateOf(const Standings& standings) {
  EntryGate gate{};
  // Starting at the largest value lets std::min take over the first place 10 it meets.
  gate.all_time.fill(std::numeric_limits<std::int32_t>::max());
  gate.period.fill(std::numeric_limits<std::int32_t>::max());
  const auto lower = [&gate](model::Counter counter, const model::TopTable& all_time_top,
                             const model::TopTable& period_top) {
    const auto i = static_cast<std::size_t>(counter);
    // Lists may share a counter, and the lowest bar wins: with places 10 at 50 and 80 the gate is
    // 50, since a user with 60 can still enter the first table.
    gate.all_time[i] = std::min(gate.all_time[i], all_time_top[model::kTopPlaces - 1].value);
    gate.period[i] = std::min(gate.period[i], period_top[model::kTopPlaces - 1].value);
  };
  // The run's own tables share the slot of kCalls, so FieldsOf(kCalls) must name the same fields
  // that OfferToBoth ranks by.
  lower(model::Counter::kCalls, standings.all_time_top, standings.period_top);
  for (const ListStanding& list : standings.lists) {
    lower(list.counter, list.all_time_top, list.period_top);
  }
  return gate;
}

// Apart from the gate, so that a user it stops costs no stack frame.
[[gnu::noinline]] void OfferPastTheGate(Standings& standings, std::string_view name,
                                        const model::Totals& counters,
                                        const ExclusionList& exclusions, std::uint32_t record) {
  // The gate speaks for all tables at once, so a user let through by one list may still be below
  // these two.
  if (MayEnter(standings.all_time_top, counters.ranked_count) ||
      MayEnter(standings.period_top,
               model::WrappingSub(counters.ranked_count, counters.ranked_count_at_reset))) {
    OfferToBoth(standings, name, counters, exclusions, record);
  }
  for (ListStanding& list : standings.lists) {
    const std::int32_t all_time = counters.*list.fields.value;
    // A count of 120 that stood at 100 at the reset gives 20. PassesGate must subtract the same
    // way, or it could stop a user who belongs in a table.
    const std::int32_t period = model::WrappingSub(all_time, counters.*list.fields.at_reset);
    if (MayEnter(list.all_time_top, all_time) || MayEnter(list.period_top, period)) {
      OfferToList(list, name, counters, exclusions, record);
    }
  }
  // Taken once, after the last insertion, so that the next user meets the raised places 10.
  standings.gate = GateOf(standings);
}

}  // namespace

Standings StandingsFor(const std::vector<model::TopList>& lists) {
  Standings standings;
  for (const model::TopList& list : lists) {
    standings.lists.push_back({.counter = list.counter,
                               .fields = model::FieldsOf(list.counter),
                               .all_time_top = {},
                               .period_top = {}});
  }
  // Replaces the open gate of the default initializer, and needs the lists in place because GateOf
  // walks them.
  standings.gate = GateOf(standings);
  return standings;
}

// Leaves the gate alone, as does OfferToList; a caller that skips the refresh keeps a gate that is
// too low at worst.
void OfferToBoth(Standings& standings, std::string_view name, const model::Totals& counters,
                 const ExclusionList& exclusions, std::uint32_t record) {
  OfferToTables(standings.all_time_top, standings.period_top, name, counters.ranked_count,
                model::WrappingSub(counters.ranked_count, counters.ranked_count_at_reset),
                exclusions, record);
}

void OfferToList(ListStanding& list, std::string_view name, const model::Totals& counters,
                 const ExclusionList& exclusions, std::uint32_t record) {
  const std::int32_t all_time = counters.*list.fields.value;
  OfferToTables(list.all_time_top, list.period_top, name, all_time,
                model::WrappingSub(all_time, counters.*list.fields.at_reset), exclusions, record);
}

void OfferToEveryTable(Standings& standings, std::string_view name, const model::Totals& counters,
                       const ExclusionList& exclusions, std::uint32_t record) {
  if (PassesGate(standings.gate, counters)) {
    OfferPastTheGate(standings, name, counters, exclusions, record);
  }
}

void TallySysOp(Standings& standings, const model::User& sysop, model::SysOpMode mode,
                const ExclusionList& exclusions) {
  if (mode == model::SysOpMode::None) return;
  model::AddToTotals(standings.totals, sysop.counters);
  if (mode == model::SysOpMode::Include) {
    // The exclusion lookup sees the name with its suffix, so an entry holding the bare name does
    // not match unless the cut to table width removes the whole suffix.
    const auto name = textutil::Join(sysop.name, kSysOpSuffix);
    OfferToBoth(standings, name.view(), sysop.counters, exclusions);
    // Goes to each list directly, past the gate; the value tests in OfferToTables still apply.
    for (ListStanding& list : standings.lists) {
      OfferToList(list, name.view(), sysop.counters, exclusions);
    }
  }
}

}  // namespace ranking
