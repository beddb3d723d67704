// SPDX-License-Identifier: MIT
// The tables a history adds to a list's own: each user's growth of the list's counter since a
// period's first run, ranked by the rules of tonight's tables, and every place's movement
// against the previous run's same table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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

// One table per list of a period's growth: each user's growth since `baseline` (wrapping) is
// offered as tonight's tables offer a user's count: only a user who may be ranked, the SysOp as
// "<name> (SysOp)", never an excluded name, and only a growth above zero (an empty place holds
// 0). On a big board most users tie at place 10 of a week's table; the key that breaks such a
// tie is kept for place 10, so that each of them costs only his own key.
class GrowthTables {
 public:
  explicit GrowthTables(const std::vector<ListKey>& lists)
      : lists_(&lists), tables_(lists.size()), last_keys_(lists.size()) {}

  // A user's ranked name and its tie key, made when first needed and kept for his other
  // periods' offers.
  struct NameOf {
    std::optional<model::TopName> name;
    std::optional<model::TopName> key;
  };
  void Offer(const SeenUser& user, const Counters& baseline,
             const ranking::ExclusionList& exclusions, NameOf& name_of);
  void Offer(const SeenUser& user, const Counters& baseline,
             const ranking::ExclusionList& exclusions) {
    NameOf name_of;
    Offer(user, baseline, exclusions, name_of);
  }
  const std::vector<model::TopTable>& tables() const { return tables_; }

 private:
  const std::vector<ListKey>* lists_;
  std::vector<model::TopTable> tables_;
  std::vector<std::optional<model::TopName>> last_keys_;  // of place 10, once asked for
};

// Each place of `now` against `before`, the previous run's same table; every place kNone when
// there is none (no previous run, or a period that opens tonight) and for an empty place.
model::TableMovement MovementOf(const model::TopTable& now, const model::TopTable* before);

}  // namespace history
