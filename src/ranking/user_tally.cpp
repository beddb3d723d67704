// Totalling the users and offering them to both tables.
#include "ranking/user_tally.h"

#include "textutil/text.h"

namespace ranking {
namespace {

constexpr std::size_t kAtMarkFromEnd = 4;
constexpr std::string_view kSysOpSuffix = " (SysOp)";

void Offer(Standings& standings, const RankName& name, const model::Totals& counters,
           const ExclusionList& exclusions) {
  const RankEntry all_time{name, counters.ranked_count};
  const RankEntry period{name,
                         model::WrappingSub(counters.ranked_count, counters.ranked_count_at_reset)};
  OfferToTable(standings.all_time_top, all_time, exclusions);
  OfferToTable(standings.period_top, period, exclusions);
}

}  // namespace

bool MarkedWithAt(std::string_view name) {
  if (name.empty()) return false;
  const std::size_t index = name.size() >= kAtMarkFromEnd ? name.size() - kAtMarkFromEnd : 0;
  return name[index] == '@';
}

void TallySysOp(Standings& standings, const model::User& sysop, model::SysOpMode mode,
                const ExclusionList& exclusions) {
  if (mode == model::SysOpMode::None) return;
  model::AddToTotals(standings.totals, sysop.counters);
  if (mode == model::SysOpMode::Include) {
    Offer(standings, textutil::Join(sysop.name, kSysOpSuffix), sysop.counters, exclusions);
  }
}

void TallyUser(Standings& standings, const model::User& user, const ExclusionList& exclusions) {
  model::AddToTotals(standings.totals, user.counters);
  if (user.not_ranked || MarkedWithAt(user.name)) return;
  Offer(standings, user.name, user.counters, exclusions);
}

}  // namespace ranking
