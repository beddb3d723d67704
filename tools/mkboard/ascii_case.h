// SPDX-License-Identifier: MIT
// Names in the readable input (settings keys, CSV column labels) match without regard to the
// case of ASCII letters, as a SysOp types them.
#pragma once

#include <cstddef>
#include <string_view>

namespace mkboard {

inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace mkboard
