// SPDX-License-Identifier: MIT
// Looking names up in the exclusion list.
#include "ranking/exclusion_list.h"

#include <array>

#include "textutil/text.h"
#include "textutil/upcase.h"

namespace ranking {

void ExclusionList::Add(std::string_view line) {
  entries_.insert(textutil::Text<kEntryCapacity>(textutil::UpcaseByTable(line)).str());
  ++count_;
}

bool ExclusionList::Excludes(std::string_view name) const {
  // Not cut to 30: a longer name can equal no entry, as an exact comparison says.
  if (entries_.empty() || name.size() > kEntryCapacity) return false;
  std::array<char, kEntryCapacity> upper{};
  for (std::size_t i = 0; i < name.size(); ++i) {
    upper[i] = static_cast<char>(textutil::UpcaseTable[static_cast<std::uint8_t>(name[i])]);
  }
  return entries_.contains(std::string_view(upper.data(), name.size()));
}

}  // namespace ranking
