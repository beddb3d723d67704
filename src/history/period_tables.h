// SPDX-License-Identifier: MIT
// The tables a history adds to a list's own: each user's growth of the list's counter in a week,
// month or year, ranked by the rules of tonight's tables, and every place's movement against the
// previous night's same table, by who holds the place.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/growth.h"
#include "model/history.h"
#include "model/top_list.h"
#include "model/top_table.h"
#include "ranking/exclusion_list.h"

namespace history {

// How a user of the scan may be ranked, as the tally decided it.
enum class RankAs : std::uint8_t {
  kNever,  // NotRanked, marked with "@", or the SysOp not included
  kName,   // under the name as stored
  kSysOp,  // record 0 under /S: as "<name> (SysOp)"
};

// A list as the history names it: its key (model::ListKeyOf) and its counter.
struct ListKey {
  std::string list;
  model::Counter counter = model::Counter::kCalls;
  bool operator==(const ListKey&) const = default;
};

// The run's own list (its key, calls) first, then the settings' lists in their order.
std::vector<ListKey> ListsOf(std::string_view own_key, const std::vector<model::TopList>& lists);

// A user offered to a period's tables.
struct Candidate {
  std::uint32_t record = 0;  // where he stands in USERS.DAT: ties of growth and surname go by it
  std::string_view name;     // as stored, code page 865
  RankAs rank = RankAs::kNever;
};

// One table per list of a period's growth. A user is offered as tonight's tables offer a user's
// count: only one who may be ranked, the SysOp as "<name> (SysOp)", never an excluded name, and
// only a growth above zero (an empty place holds 0). Places go by growth, then by the surname
// key, then by the record, so that users offered in any order make the tables that the file's
// order would.
class GrowthTables {
 public:
  explicit GrowthTables(const std::vector<ListKey>& lists);

  // A user's ranked name and its tie key, made when first needed and kept for his other
  // periods' offers.
  struct NameOf {
    // For the next user, without the cost of a new one: a big board offers most of its users.
    void Forget() {
      known = false;
      sysop_name.reset();
      key.reset();
      key_head.reset();
    }
    bool known = false;
    std::string_view ranked;                   // the ranked name, cut as a place holds it
    std::optional<model::TopName> sysop_name;  // "<name> (SysOp)", which `ranked` then views
    std::optional<model::TopName> key;
    std::optional<std::optional<std::uint8_t>> key_head;  // the key's first byte, if any
  };
  // Nearly every user of a big board grows too little for any table: five compares tell.
  bool MayEnter(const Growth& growth) const {
    unsigned may = 0;
    for (std::size_t c = 0; c < growth.size(); ++c) {
      may |= static_cast<unsigned>(growth[c] >= gate_[c]);
    }
    return may != 0;
  }
  void Offer(const Candidate& user, const Growth& growth, const ranking::ExclusionList& exclusions,
             NameOf& name_of) {
    if (MayEnter(growth)) OfferPastTheGate(user, growth, exclusions, name_of);
  }
  const std::vector<model::TopTable>& tables() const { return tables_; }

 private:
  struct Keys {
    std::array<std::optional<model::TopName>, model::kTopPlaces> of;  // each place's, once asked
  };
  bool Beats(std::size_t table, std::size_t place, std::int32_t growth, NameOf& name_of,
             std::uint32_t record);
  void OfferPastTheGate(const Candidate& user, const Growth& growth,
                        const ranking::ExclusionList& exclusions, NameOf& name_of);
  // Whether the user entered table `t` with `value`.
  bool OfferTo(std::size_t t, const Candidate& user, std::int32_t value,
               const ranking::ExclusionList& exclusions, NameOf& name_of);
  void Close();  // the gate brought up to the tables
  // The first byte of place 10's key in table `t`, -1 for an empty key.
  int HeldHead(std::size_t t);
  // The first byte of the user's key, -1 for an empty key.
  static int HeadOf(NameOf& name_of);
  static void Know(const Candidate& user, NameOf& name_of);

  // For each counter, the least growth that may enter one of its tables: place 10's, and 1 at
  // the least; no growth passes for a counter no table ranks.
  Growth gate_{};
  // For each counter, the greatest first byte of place 10's key among its tables at the gate
  // (-1 for an empty key): a user of the gate's growth whose key begins with a greater one beats
  // no place 10 of them. kAnyKey where a table at the gate has room.
  static constexpr int kAnyKey = 256;
  std::array<int, std::tuple_size_v<Growth>> gate_head_{};

  std::vector<model::Counter> counters_;
  std::array<std::vector<std::size_t>, std::tuple_size_v<Growth>> tables_of_;  // by counter
  std::vector<model::TopTable> tables_;
  std::vector<Keys> keys_;
};

// Who holds each place of a table: the history's identity of the user, 0 for an empty place or
// one the history does not tell (a table recorded by an older version).
using PlaceUsers = std::array<std::int64_t, model::kTopPlaces>;

// Each place of `now` against `before`, the previous night's same table, by who holds it (by
// name where either side does not tell, each place of `before` taken once, in order, so that two
// places of one name are two users); every place kNone when there is no such table, and for an
// empty place.
model::TableMovement MovementOf(const model::TopTable& now, const PlaceUsers& now_users,
                                const model::TopTable* before, const PlaceUsers* before_users);

}  // namespace history
