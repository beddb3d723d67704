// SPDX-License-Identifier: MIT
// Readers behind DateTextToSerial: a loosely written date text is first rewritten so that
// its digits stand at the fixed places of the layout, then each field picks its digits.
#pragma once

#include <cstdint>
#include <string_view>

#include "dates/date_text.h"
#include "textutil/text.h"

namespace dates::internal {

// True when every character is "0" to "9"; the empty text counts as all digits.
bool AllDigits(std::string_view text);

// Group A, group B and group C (at most 4 characters) zero-filled to the layout's widths and
// joined with "\": "1-2-96" becomes "01\02\96" in layout 5.
textutil::Text255 NormaliseDateText(std::string_view text, DateLayout layout);

// The n-th digit (from 1); the last character when there are fewer digits, code 0 for "".
char PickDigit(std::string_view text, std::uint8_t n);

// Decimal value after leading blanks, modulo 65536; an empty or unreadable text gives 0.
std::uint16_t TextToInt(std::string_view text);

std::uint16_t DayOfDateText(std::string_view text, DateLayout layout);
std::uint16_t MonthOfDateText(std::string_view text, DateLayout layout);
// Full year through the century window: 00-77 are 2000-2077, 78-999 are 1978-2899.
std::uint16_t YearOfDateText(std::string_view text, DateLayout layout);

}  // namespace dates::internal
