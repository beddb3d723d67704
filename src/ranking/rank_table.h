// The two TOP-10 tables and the insertion that keeps them ranked by value, ties broken by a
// surname-first key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ranking/exclusion_list.h"
#include "textutil/text.h"

namespace ranking {

inline constexpr std::size_t kNameCapacity = 30;
using RankName = textutil::Text<kNameCapacity>;

struct RankEntry {
  RankName name;  // as stored in the user file, in its own letter case
  std::int32_t value = 0;
};

inline constexpr std::size_t kRankPlaces = 10;
// Place 1 is index 0. A default RankEntry is the empty place: empty name, value 0.
using RankTable = std::array<RankEntry, kRankPlaces>;

// The key that puts the surname first: "JOHN SMITH" gives "SMITHJOHN".
RankName SurnameKey(std::string_view name);

// False when a value cannot enter the table: strictly below place 10 (a tie with place 10 can
// still enter by the surname key). The test every user meets first, so it must stay cheap.
inline bool MayEnter(const RankTable& table, std::int32_t value) {
  return value >= table[kRankPlaces - 1].value;
}

// Inserts the candidate at its place unless its name is excluded; place 10 drops out.
void OfferToTable(RankTable& table, const RankEntry& candidate, const ExclusionList& exclusions);

// The same for a candidate whose name is known not to be excluded.
void InsertRanked(RankTable& table, const RankEntry& candidate);

}  // namespace ranking
