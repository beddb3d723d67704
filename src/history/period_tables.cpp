// SPDX-License-Identifier: MIT
// Growth tables and movement.
#include "history/period_tables.h"

#include "ranking/rank_table.h"
#include "textutil/text.h"
#include "textutil/upcase.h"

namespace history {
namespace {

constexpr std::string_view kSysOpSuffix = " (SysOp)";

// The tie-break key of a ranked name, as the ranked insertion makes it.
model::TopName KeyOf(std::string_view name) {
  return ranking::SurnameKey(textutil::UpcaseByTable(name));
}

}  // namespace

std::vector<ListKey> ListsOf(std::string_view own_bulletin,
                             const std::vector<model::TopList>& lists) {
  std::vector<ListKey> keys;
  keys.push_back({textutil::UpcaseText(own_bulletin).str(), model::Counter::kCalls});
  for (const model::TopList& list : lists) {
    keys.push_back({textutil::UpcaseText(list.bulletin).str(), list.counter});
  }
  return keys;
}

void GrowthTables::Offer(const SeenUser& user, const Counters& baseline,
                         const ranking::ExclusionList& exclusions, NameOf& name_of) {
  if (user.rank == RankAs::kNever) return;
  std::optional<model::TopName>& name = name_of.name;
  std::optional<model::TopName>& key = name_of.key;
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    const auto counter = static_cast<std::size_t>((*lists_)[i].counter);
    const std::int32_t growth = model::WrappingSub(user.counters[counter], baseline[counter]);
    model::TopTable& table = tables_[i];
    const model::TopPlace& last = table[model::kTopPlaces - 1];
    if (growth <= 0 || growth < last.value) continue;
    if (!name) {
      name = user.rank == RankAs::kSysOp ? model::TopName(textutil::Join(user.name, kSysOpSuffix))
                                         : model::TopName(user.name);
    }
    if (growth == last.value && !last.name.empty()) {
      // A tie with place 10 enters only before it by the surname key.
      if (!key) key = KeyOf(*name);
      if (!last_keys_[i]) last_keys_[i] = KeyOf(last.name);
      if (!(*key < *last_keys_[i])) continue;
    }
    if (exclusions.Excludes(*name)) continue;
    ranking::InsertRanked(table, {*name, growth});
    last_keys_[i].reset();
  }
}

model::TableMovement MovementOf(const model::TopTable& now, const model::TopTable* before) {
  model::TableMovement movement{};
  if (before == nullptr) return movement;
  for (std::size_t place = 0; place < model::kTopPlaces; ++place) {
    if (now[place].name.empty()) continue;
    std::optional<std::size_t> was;
    for (std::size_t k = 0; k < model::kTopPlaces; ++k) {
      if (!(*before)[k].name.empty() && (*before)[k].name == now[place].name) {
        was = k;
        break;
      }
    }
    using Kind = model::Movement::Kind;
    if (!was) {
      movement[place] = {Kind::kNew, 0};
    } else if (*was > place) {
      movement[place] = {Kind::kUp, static_cast<std::int32_t>(*was - place)};
    } else if (*was < place) {
      movement[place] = {Kind::kDown, static_cast<std::int32_t>(place - *was)};
    } else {
      movement[place] = {Kind::kSame, 0};
    }
  }
  return movement;
}

}  // namespace history
