// SPDX-License-Identifier: MIT
// A TOP-10 table as the ranking fills it and every output reads it: ten places, place 1 first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textutil/text.h"

namespace model {

inline constexpr std::size_t kTopPlaces = 10;
// A name is cut to this when it is ranked, and shown as the table holds it.
inline constexpr std::size_t kTopNameCapacity = 30;
using TopName = textutil::Text<kTopNameCapacity>;
// The SysOp's mark after his name, with /S, in every table he is ranked in.
inline constexpr std::string_view kSysOpSuffix = " (SysOp)";

// A default place is the empty place, one no user reached: no name, value 0.
struct TopPlace {
  TopName name;  // as stored in the user file, in its own letter case
  std::int32_t value = 0;
  // The record of USERS.DAT the user stands in (model::User::record): which of two users of
  // one name holds the place.
  std::uint32_t record = 0;
};

using TopTable = std::array<TopPlace, kTopPlaces>;  // place 1 is index 0

// Whether a place holds a user: every user in a table has a value of 1 or more, and a user may
// have an empty name.
constexpr bool HoldsUser(const TopPlace& place) { return place.value != 0 || !place.name.empty(); }

}  // namespace model
