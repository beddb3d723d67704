// The names that must never be ranked, read once from the exclusion file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "textutil/text.h"

namespace dosenv { struct Dos; }

namespace ranking {

// Entries are stored upper-cased with UpcaseByTable and cut to 30 characters. There is no
// limit on their number: a name dropped for lack of room would show a user who asked to be
// hidden.
class ExclusionList {
 public:
  void Add(std::string_view line);
  // `name` is compared after UpcaseByTable, exactly, in length and every byte.
  bool Excludes(std::string_view name) const;
  std::size_t count() const { return count_; }

 private:
  std::unordered_set<std::string> entries_;
  std::size_t count_ = 0;
};

// Parameter 4 when it names an existing file, else VELMORAN.EXC in the current directory.
// One attempt; a file that cannot be opened leaves the list empty, silently.
ExclusionList LoadExclusionList(dosenv::Dos& dos, std::optional<std::string_view> parameter4);

}  // namespace ranking
