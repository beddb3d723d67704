// SPDX-License-Identifier: MIT
// The names that must never be ranked, as the exclusion file lists them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "model/top_table.h"

namespace ranking {

// Entries are stored upper-cased with UpcaseByTable and cut to 30 characters. There is no
// limit on their number: a name dropped for lack of room would show a user who asked to be
// hidden.
class ExclusionList {
 public:
  static constexpr std::size_t kEntryCapacity = model::kTopNameCapacity;  // as a ranked name

  // One line of the exclusion file; duplicate lines collapse into one entry but still count.
  void Add(std::string_view line);
  // `name` is compared after UpcaseByTable, exactly, in length and every byte. Allocates
  // nothing.
  bool Excludes(std::string_view name) const;
  // The lines added.
  std::size_t count() const { return count_; }

 private:
  // Looked up by string_view, so that a lookup builds no std::string.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> entries_;
  std::size_t count_ = 0;
};

}  // namespace ranking
