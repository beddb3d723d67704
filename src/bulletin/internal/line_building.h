// Line building shared by the two bulletin renderers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bulletin/bulletin_content.h"

namespace bulletin::internal {

// Line k of the language file, L1 to L10.
inline std::string_view L(const BulletinContent& content, std::size_t k) {
  return content.texts[k - 1].view();
}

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

}  // namespace bulletin::internal
