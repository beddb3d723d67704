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

// Inserts the candidate at its place unless its name is excluded; place 10 drops out.
void OfferToTable(RankTable& table, const RankEntry& candidate, const ExclusionList& exclusions);

}  // namespace ranking
