// SPDX-License-Identifier: MIT
// The two national upper-case mappings of code page 865.
// UpcaseChar/UpcaseText serve the screen and the command line; UpcaseByTable serves name
// comparison (exclusion list, surname tie-break) and also folds accents.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "textutil/text.h"

namespace textutil {

// a to z and the six national letters ü ä å æ ö ø; every other code unchanged.
std::uint8_t UpcaseChar(std::uint8_t code);
Text255 UpcaseText(std::string_view text);

// Indexed by code: 58 entries differ from their index (96..127 and 26 letters above 127).
extern const std::array<std::uint8_t, 256> UpcaseTable;
Text255 UpcaseByTable(std::string_view text);

}  // namespace textutil
