// SPDX-License-Identifier: MIT
// Fixed-width fields for the bulletins and the stamp: pad, centre, cut, number to text.
// Widths and counts are bytes (0 to 255), as the layouts give them.
#pragma once

#include <cstdint>
#include <string_view>

#include "textutil/text.h"

namespace textutil {

// Exactly `width` characters: left-justified, cut on the right.
Text255 PadRight(std::string_view text, std::uint8_t width, char fill);
// Exactly `width` characters: centred, the odd fill or the odd cut character on the right.
Text255 Center(std::string_view text, std::uint8_t width, char fill);
// Exactly `width` characters: right-justified; a longer text keeps its first characters.
Text255 PadLeft(std::string_view text, std::uint8_t width, char fill);
Text255 LeftStr(std::string_view text, std::uint8_t count);
Text255 RightStr(std::string_view text, std::uint8_t count);
// Shortest decimal form; -2147483648 is the longest, 11 characters.
Text255 IntToText(std::int32_t value);
// `count` copies; a count above 80 gives a single character, as the original helper did.
Text<80> RepeatChar(std::uint8_t count, char character);

}  // namespace textutil
