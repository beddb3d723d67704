// SPDX-License-Identifier: MIT
// Line building shared by the skins.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bulletin::internal {

template <typename... Parts>
void Put(std::string& out, const Parts&... parts) {
  (out.append(std::string_view(parts)), ...);
}

// Bulletin lines end in CR LF.
template <typename... Parts>
void PutLine(std::string& out, const Parts&... parts) {
  Put(out, parts...);
  out.append("\r\n");
}

inline std::string Blanks(std::size_t count) { return std::string(count, ' '); }

}  // namespace bulletin::internal
