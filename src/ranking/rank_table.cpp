// SPDX-License-Identifier: MIT
// Ranked insertion into a TOP-10 table and the surname-first tie-break key.
#include "ranking/rank_table.h"

#include <optional>

#include "textutil/fixed_width.h"
#include "textutil/upcase.h"

namespace ranking {
namespace {

model::TopName KeyOf(std::string_view name) { return SurnameKey(textutil::UpcaseByTable(name)); }

void InsertAt(model::TopTable& table, std::size_t index, const model::TopPlace& candidate) {
  for (std::size_t k = model::kTopPlaces - 1; k > index; --k) table[k] = table[k - 1];
  table[index] = candidate;
}

}  // namespace

model::TopName SurnameKey(std::string_view name) {
  const std::string_view s = name.substr(0, model::kTopNameCapacity);
  const std::size_t blank = s.find(' ');
  if (blank == std::string_view::npos) return textutil::Join(s, s);
  // s is at most 30 long, so both counts fit a byte.
  const textutil::Text255 first = textutil::LeftStr(s, static_cast<std::uint8_t>(blank));
  const textutil::Text255 rest =
      textutil::RightStr(s, static_cast<std::uint8_t>(s.size() - blank - 1));
  return textutil::Join(rest, first);
}

std::optional<std::uint8_t> SurnameKeyHead(std::string_view name) {
  const std::string_view s = name.substr(0, model::kTopNameCapacity);
  const std::size_t blank = s.find(' ');  // the blank is its own upper case
  // The key is the rest after the blank, then the first word; without a blank, the name twice.
  std::string_view head = s;
  if (blank != std::string_view::npos)
    head = blank + 1 < s.size() ? s.substr(blank + 1) : s.substr(0, blank);
  if (head.empty()) return std::nullopt;
  return textutil::UpcaseTable[static_cast<std::uint8_t>(head[0])];
}

void OfferToTable(model::TopTable& table, const model::TopPlace& candidate,
                  const ExclusionList& exclusions) {
  if (!MayEnter(table, candidate.value) || exclusions.Excludes(candidate.name)) return;
  InsertRanked(table, candidate);
}

void InsertRanked(model::TopTable& table, const model::TopPlace& candidate) {
  // Keys are needed only on ties; the candidate's is made at the first one.
  std::optional<model::TopName> candidate_key;
  for (std::size_t i = 0; i < model::kTopPlaces; ++i) {
    const model::TopPlace& place = table[i];
    if (place.value > candidate.value) continue;
    if (place.value == candidate.value) {
      if (!candidate_key) candidate_key = KeyOf(candidate.name);
      if (!(*candidate_key < KeyOf(place.name))) continue;
    }
    InsertAt(table, i, candidate);
    return;
  }
}

}  // namespace ranking
