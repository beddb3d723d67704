// The ranking step of the scan: each user the scan hands on is totalled and offered to both
// TOP-10 tables, as the SysOp option, NotRanked and the "@" mark decide.
#pragma once

#include "model/sysop_mode.h"
#include "model/totals.h"
#include "model/user.h"
#include "ranking/exclusion_list.h"
#include "ranking/rank_table.h"

namespace ranking {

// What the users add up to. Starts at zero Totals and empty tables.
struct Standings {
  model::Totals totals;
  RankTable all_time_top;  // by RankedCount
  RankTable period_top;    // by RankedCount minus RankedCountAtReset
};

// Names of four or more characters are tested at the fourth character from the end, shorter
// ones at the first; the host marks some accounts this way, and they are never ranked.
bool MarkedWithAt(std::string_view name);

// Record 0: totalled unless the mode is None; under Include also offered as "<name> (SysOp)",
// which neither NotRanked nor the "@" mark keeps out.
void TallySysOp(Standings& standings, const model::User& sysop, model::SysOpMode mode,
                const ExclusionList& exclusions);

// Every other record: totalled; offered unless NotRanked or marked with "@".
void TallyUser(Standings& standings, const model::User& user, const ExclusionList& exclusions);

}  // namespace ranking
