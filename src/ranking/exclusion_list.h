// The names that must never be ranked, as the exclusion file lists them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

namespace ranking {

// Entries are stored upper-cased with UpcaseByTable and cut to 30 characters. There is no
// limit on their number: a name dropped for lack of room would show a user who asked to be
// hidden.
class ExclusionList {
 public:
  // One line of the exclusion file; duplicate lines collapse into one entry but still count.
  void Add(std::string_view line);
  // `name` is compared after UpcaseByTable, exactly, in length and every byte.
  bool Excludes(std::string_view name) const;
  // The lines added.
  std::size_t count() const { return count_; }

 private:
  std::unordered_set<std::string> entries_;
  std::size_t count_ = 0;
};

}  // namespace ranking
