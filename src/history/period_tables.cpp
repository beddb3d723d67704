// SPDX-License-Identifier: MIT
// Growth tables and movement.
#include "history/period_tables.h"

#include <algorithm>
#include <limits>

#include "ranking/rank_table.h"
#include "textutil/text.h"
#include "textutil/upcase.h"

namespace history {
namespace {

// The tie-break key of a ranked name, as the ranked insertion makes it.
model::TopName KeyOf(std::string_view name) {
  return ranking::SurnameKey(textutil::UpcaseByTable(name));
}

}  // namespace

// The caller's own list comes first, counting calls, and the others follow in the order given.
// GrowthTables numbers its tables by this order.
std::vector<ListKey> ListsOf(std::string_view own_key, const std::vector<model::TopList>& lists) {
  std::vector<ListKey> keys;
  keys.push_back({std::string(own_key), model::Counter::kCalls});
  for (const model::TopList& list : lists) keys.push_back({list.key, list.counter});
  return keys;
}

GrowthTables::GrowthTables(const std::vector<ListKey>& lists)
    : tables_(lists.size()), keys_(lists.size()) {
  for (const ListKey& list : lists) {
    // The size before the push is this list's own index, so the push into counters_ must come
    // second.
    tables_of_[static_cast<std::size_t>(list.counter)].push_back(counters_.size());
    counters_.push_back(list.counter);
  }
  Close();
}

// Recomputes what a growth needs to get into some table of its counter. Must run after a table
// changes, since the gates are read in place of the tables. Two tables of one counter with 5 and 8
// at the last place give gate 5.
void GrowthTables::Close() {
  constexpr std::size_t kLast = model::kTopPlaces - 1;
  // A counter that no list uses keeps this maximum.
  gate_.fill(std::numeric_limits<std::int32_t>::max());
  for (std::size_t t = 0; t < tables_.size(); ++t) {
    std::int32_t& gate = gate_[static_cast<std::size_t>(counters_[t])];
    // At least 1 even while the last place is free, so zero or negative growth stays out.
    gate = std::min(gate, std::max<std::int32_t>(1, tables_[t][kLast].value));
  }
  gate_head_.fill(-1);
  // A second pass, because the lowest gate of a counter is known only after all its tables were
  // seen.
  for (std::size_t t = 0; t < tables_.size(); ++t) {
    const auto c = static_cast<std::size_t>(counters_[t]);
    // A table with a higher last place can't be entered by a growth equal to the gate, so its key
    // has no say.
    if (std::max<std::int32_t>(1, tables_[t][kLast].value) != gate_[c]) continue;
    gate_head_[c] =
        model::HoldsUser(tables_[t][kLast]) ? std::max(gate_head_[c], HeldHead(t)) : kAnyKey;
  }
}

int GrowthTables::HeldHead(std::size_t t) {
  // A reference into the cache: the key worked out here is kept for Beats as well.
  std::optional<model::TopName>& held_key = keys_[t].of[model::kTopPlaces - 1];
  if (!held_key) held_key = KeyOf(tables_[t][model::kTopPlaces - 1].name);
  return held_key->empty() ? -1 : static_cast<std::uint8_t>(held_key->view()[0]);
}

int GrowthTables::HeadOf(NameOf& name_of) {
  if (!name_of.key_head) name_of.key_head = ranking::SurnameKeyHead(name_of.ranked);
  return *name_of.key_head ? **name_of.key_head : -1;
}

void GrowthTables::Know(const Candidate& user, NameOf& name_of) {
  if (name_of.known) return;
  // The name is viewed where it is, not copied: most users offered tie with place 10 and lose
  // on the key's first byte.
  if (user.rank == RankAs::kSysOp) {
    // The joined name is stored in name_of because ranked is only a view and needs it to stay
    // alive.
    name_of.sysop_name = model::TopName(textutil::Join(user.name, model::kSysOpSuffix));
    name_of.ranked = name_of.sysop_name->view();
  } else {
    name_of.ranked = user.name.substr(0, model::kTopNameCapacity);
  }
  name_of.known = true;
}

// Whether the user belongs above this place: a free place or greater growth wins, then the smaller
// key, then the lower record.
bool GrowthTables::Beats(std::size_t table, std::size_t place, std::int32_t growth, NameOf& name_of,
                         std::uint32_t record) {
  const model::TopPlace& held = tables_[table][place];
  if (!model::HoldsUser(held) || growth > held.value) return true;
  if (growth < held.value) return false;
  std::optional<model::TopName>& held_key = keys_[table].of[place];
  if (!held_key) held_key = KeyOf(held.name);
  // The keys' first bytes tell most ties; the empty key is the least of all.
  if (!name_of.key_head) name_of.key_head = ranking::SurnameKeyHead(name_of.ranked);
  const std::optional<std::uint8_t> head = *name_of.key_head;
  const std::optional<std::uint8_t> held_head =
      held_key->empty()
          ? std::nullopt
          : std::optional<std::uint8_t>(static_cast<std::uint8_t>(held_key->view()[0]));
  // An empty key beats any byte, and any byte loses to an empty key. Equal heads, two empty ones
  // included, go on to the full keys.
  if (head != held_head) return !head || (held_head && *head < *held_head);
  if (!name_of.key) name_of.key = KeyOf(name_of.ranked);
  if (*name_of.key < *held_key) return true;
  return !(*held_key < *name_of.key) && record < held.record;
}

void GrowthTables::OfferPastTheGate(const Candidate& user, const Growth& growth,
                                    const ranking::ExclusionList& exclusions, NameOf& name_of) {
  if (user.rank == RankAs::kNever) return;
  bool entered = false;
  // Only the tables of a counter past its gate: a big board's user grows in one or two.
  for (std::size_t c = 0; c < growth.size(); ++c) {
    if (growth[c] < gate_[c]) continue;
    if (growth[c] == gate_[c] && gate_head_[c] != kAnyKey) {
      // A tie with every place 10 it could take, lost on the key's first byte.
      Know(user, name_of);
      // Equal bytes go on, as the rest of the key may still win. With 'M' as the gate's byte, 'S'
      // is skipped and 'M' is not.
      if (HeadOf(name_of) > gate_head_[c]) continue;
    }
    for (const std::size_t t : tables_of_[c]) {
      if (OfferTo(t, user, growth[c], exclusions, name_of)) entered = true;
    }
  }
  // Once after the loop is enough: each counter's gate is read before its own tables change.
  if (entered) Close();
}

bool GrowthTables::OfferTo(std::size_t t, const Candidate& user, std::int32_t value,
                           const ranking::ExclusionList& exclusions, NameOf& name_of) {
  constexpr std::size_t kLast = model::kTopPlaces - 1;
  model::TopTable& table = tables_[t];
  if (value <= 0 || value < table[kLast].value) return false;
  Know(user, name_of);
  // A tie with place 10 is told by the keys; most users of a big board stop here.
  if (value == table[kLast].value && !Beats(t, kLast, value, name_of, user.record)) return false;
  if (exclusions.Excludes(name_of.ranked)) return false;
  // The search ends at the last place at the latest, which the checks above showed the user beats.
  std::size_t at = 0;
  while (!Beats(t, at, value, name_of, user.record)) ++at;
  if (!name_of.key) name_of.key = KeyOf(name_of.ranked);
  // Runs from the bottom up, so each place is copied before it is overwritten, and its key moves
  // with it. The last user drops out.
  for (std::size_t k = kLast; k > at; --k) {
    table[k] = table[k - 1];
    keys_[t].of[k] = keys_[t].of[k - 1];
  }
  table[at] = {model::TopName(name_of.ranked), value, user.record};
  // Kept beside the entry, so later ties needn't make it again.
  keys_[t].of[at] = name_of.key;
  return true;
}

// Without an earlier table the movement stays at its default everywhere. Free places of the
// present table keep it too.
model::TableMovement MovementOf(const model::TopTable& now, const PlaceUsers& now_users,
                                const model::TopTable* before, const PlaceUsers* before_users) {
  model::TableMovement movement{};
  if (before == nullptr) return movement;
  std::array<bool, model::kTopPlaces> taken{};
  const auto same = [&](std::size_t place, std::size_t k) {
    if (taken[k] || !model::HoldsUser((*before)[k])) return false;
    const std::int64_t was = before_users != nullptr ? (*before_users)[k] : 0;
    // Identities decide when both are known, so a renamed user is still found. A 0 on either side
    // leaves only the name to compare.
    if (now_users[place] != 0 && was != 0) return now_users[place] == was;
    return (*before)[k].name == now[place].name;
  };
  for (std::size_t place = 0; place < model::kTopPlaces; ++place) {
    if (!model::HoldsUser(now[place])) continue;
    std::optional<std::size_t> was;
    for (std::size_t k = 0; k < model::kTopPlaces && !was; ++k) {
      if (same(place, k)) was = k;
    }
    // An earlier place is claimed once, so two users of one name can't both have come from it.
    if (was) taken[*was] = true;
    using Kind = model::Movement::Kind;
    if (!was) {
      movement[place] = {Kind::kNew, 0};
    } else if (*was > place) {
      // Places count from the top: from index 5 to index 2 is up 3.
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
