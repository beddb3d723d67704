// SPDX-License-Identifier: MIT
// Names left off and shortened for the public.
#include "web/public_names.h"

#include <string>

namespace web {

std::string_view WithoutSysOpMark(std::string_view name) {
  const std::string_view mark = model::kSysOpSuffix;
  if (name.ends_with(mark)) return name.substr(0, name.size() - mark.size());
  // A name of the table's full length may have lost the end of its mark: " (Sys".
  if (name.size() == model::kTopNameCapacity) {
    // Longest piece first, from " (SysOp" down to " (", so no part of a cut mark stays behind. A
    // lone blank at the end is not taken for one.
    for (std::size_t kept = mark.size() - 1; kept >= 2; --kept) {
      if (name.ends_with(mark.substr(0, kept))) return name.substr(0, name.size() - kept);
    }
  }
  return name;
}

model::TopName PublicNames::Shown(std::string_view name, std::string_view left_off) const {
  // An empty place stays empty: is_private is not asked and left_off does not fill it.
  if (name.empty()) return model::TopName(name);
  const std::string_view bare = WithoutSysOpMark(name);
  if (is_private && is_private(bare)) return model::TopName(left_off);
  if (!short_names) return model::TopName(name);
  std::string shown(bare);
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  const std::size_t last_blank = shown.rfind(' ');
  if (last_blank != std::string::npos && last_blank + 1 < shown.size()) {
    // In "Anne Berg" the blank is at 4, so six characters stay and the stop makes "Anne B."; a
    // single word stays whole.
    shown.resize(last_blank + 2);
    shown += '.';
  }
  // bare is the front of name, so the rest is the mark as it stood, whole or cut.
  shown += name.substr(bare.size());
  return model::TopName(shown);
}

void PublicNames::Apply(model::TopTable& table, std::string_view left_off) const {
  // Overwrites the full name: a second pass would ask is_private about "Anne B.".
  for (model::TopPlace& place : table) place.name = Shown(place.name, left_off);
}

void PublicNames::Apply(model::HistoryView& view, std::string_view left_off) const {
  const auto tables = [&](std::vector<model::RunTable>& run_tables) {
    for (model::RunTable& table : run_tables) Apply(table.places, left_off);
  };
  tables(view.tables);
  // Pointers, so the view's own vectors change and not copies.
  for (auto* periods : {&view.open, &view.last_closed, &view.closed}) {
    for (model::PeriodStandings& standings : *periods) tables(standings.tables);
  }
  for (model::FameEntry& entry : view.fame) entry.name = Shown(entry.name, left_off);
  for (model::RaceLine& line : view.month_race) line.name = Shown(line.name, left_off);
}

}  // namespace web
