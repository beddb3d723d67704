// SPDX-License-Identifier: MIT
// Names in the history are UTF-8 text, made from the host's code page 865: the one place the
// history converts them, both ways.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>

#include "textutil/cp865.h"

namespace history::internal {

inline bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

inline std::string Utf8(std::string_view cp865) {
  if (IsAscii(cp865)) return std::string(cp865);  // ASCII is the same in both
  return textutil::Cp865ToUtf8(cp865);
}

// Names went in as UTF-8 made from code page 865, so they come back exactly; a name a SysOp
// edited into something else comes back as near as the code page shows it.
inline std::string Cp865(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  auto exact = textutil::Utf8ToCp865Exactly(utf8);
  if (auto* bytes = std::get_if<std::string>(&exact)) return std::move(*bytes);
  const auto near = textutil::Utf8ToCp865(utf8);
  return near ? near->bytes : std::string(utf8);
}

}  // namespace history::internal
