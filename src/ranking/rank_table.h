// SPDX-License-Identifier: MIT
// The insertion that keeps a TOP-10 table ranked by value, ties broken by a surname-first key.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/top_table.h"
#include "ranking/exclusion_list.h"

namespace ranking {

// The key that puts the surname first: "JOHN SMITH" gives "SMITHJOHN".
model::TopName SurnameKey(std::string_view name);

// The first byte of SurnameKey(UpcaseByTable(name)), nullopt for the empty key: most ties of a
// big board are broken by it, for the cost of a look at one letter.
std::optional<std::uint8_t> SurnameKeyHead(std::string_view name);

// False when a value cannot enter the table: strictly below place 10 (a tie with place 10 can
// still enter by the surname key). The test every user meets first, so it must stay cheap.
inline bool MayEnter(const model::TopTable& table, std::int32_t value) {
  return value >= table[model::kTopPlaces - 1].value;
}

// Inserts the candidate at its place unless its name is excluded; place 10 drops out.
void OfferToTable(model::TopTable& table, const model::TopPlace& candidate,
                  const ExclusionList& exclusions);

// The same for a candidate whose name is known not to be excluded.
void InsertRanked(model::TopTable& table, const model::TopPlace& candidate);

}  // namespace ranking
