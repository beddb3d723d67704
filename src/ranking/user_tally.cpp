// SPDX-License-Identifier: MIT
// Totalling the users and offering them to both tables.
#include "ranking/user_tally.h"

#include "textutil/text.h"

namespace ranking {
namespace {

constexpr std::string_view kSysOpSuffix = " (SysOp)";

}  // namespace

void OfferToBoth(Standings& standings, std::string_view name, const model::Totals& counters,
                 const ExclusionList& exclusions) {
  const std::int32_t all_time = counters.ranked_count;
  const std::int32_t period =
      model::WrappingSub(counters.ranked_count, counters.ranked_count_at_reset);
  const bool to_all_time = MayEnter(standings.all_time_top, all_time);
  const bool to_period = MayEnter(standings.period_top, period);
  if (!to_all_time && !to_period) return;
  const model::TopName ranked_name(name);
  if (exclusions.Excludes(ranked_name)) return;
  if (to_all_time) InsertRanked(standings.all_time_top, {ranked_name, all_time});
  if (to_period) InsertRanked(standings.period_top, {ranked_name, period});
}

void TallySysOp(Standings& standings, const model::User& sysop, model::SysOpMode mode,
                const ExclusionList& exclusions) {
  if (mode == model::SysOpMode::None) return;
  model::AddToTotals(standings.totals, sysop.counters);
  if (mode == model::SysOpMode::Include) {
    OfferToBoth(standings, textutil::Join(sysop.name, kSysOpSuffix).view(), sysop.counters,
                exclusions);
  }
}

}  // namespace ranking
