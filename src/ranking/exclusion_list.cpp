// Looking names up in the exclusion list.
#include "ranking/exclusion_list.h"

#include "textutil/text.h"
#include "textutil/upcase.h"

namespace ranking {
namespace {

constexpr std::size_t kEntryCapacity = 30;  // a ranked name's capacity: longer never matches
using Entry = textutil::Text<kEntryCapacity>;

}  // namespace

void ExclusionList::Add(std::string_view line) {
  entries_.insert(Entry(textutil::UpcaseByTable(line)).str());
  ++count_;
}

bool ExclusionList::Excludes(std::string_view name) const {
  // Not cut to 30: a longer upper-cased name can equal no entry, as an exact comparison says.
  return entries_.contains(textutil::UpcaseByTable(name).str());
}

}  // namespace ranking
