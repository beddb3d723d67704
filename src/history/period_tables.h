// SPDX-License-Identifier: MIT
// The tables a history adds to a list's own: each user's growth of the list's counter since a
// period's first run, ranked by the rules of tonight's tables, and every place's movement
// against the previous run's same table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/history.h"
#include "model/history.h"
#include "model/top_list.h"
#include "model/top_table.h"
#include "ranking/exclusion_list.h"

namespace history {

// A list as the history names it: its bulletin upper-cased, and its counter.
struct ListKey {
  std::string list;
  model::Counter counter = model::Counter::kCalls;
};

// The run's own list (parameter 2, calls) first, then the settings' lists in their order.
std::vector<ListKey> ListsOf(std::string_view own_bulletin,
                             const std::vector<model::TopList>& lists);

// A user's five counters, indexed by model::Counter.
using Counters = std::array<std::int32_t, 5>;

// Offers `user`'s growth since `baseline` (wrapping) to `tables`, one per list of `lists`: only
// a user who may be ranked, the SysOp as "<name> (SysOp)", never an excluded name, and only a
// growth above zero (an empty place holds 0).
void OfferGrowth(std::vector<model::TopTable>& tables, const std::vector<ListKey>& lists,
                 const SeenUser& user, const Counters& baseline,
                 const ranking::ExclusionList& exclusions);

// Each place of `now` against `before`, the previous run's same table; every place kNone when
// there is none (no previous run, or a period that opens tonight) and for an empty place.
model::TableMovement MovementOf(const model::TopTable& now, const model::TopTable* before);

}  // namespace history
