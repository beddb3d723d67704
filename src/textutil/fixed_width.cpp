// SPDX-License-Identifier: MIT
// Fixed-width text fields.
#include "textutil/fixed_width.h"

#include <string>

namespace textutil {
namespace {

// Parentheses matter here: braces would make width and fill a list of characters.
std::string Filled(std::uint8_t width, char fill) { return std::string(width, fill); }

}  // namespace

Text255 PadRight(std::string_view text, std::uint8_t width, char fill) {
  std::string result = Filled(width, fill);
  // Both lengths are capped at width, so the result keeps its size: "abc" in width 5 overwrites
  // three fills, in width 2 it leaves "ab".
  result.replace(0, std::min<std::size_t>(text.size(), width), text.substr(0, width));
  return Text255(result);
}

Text255 Center(std::string_view text, std::uint8_t width, char fill) {
  std::string result = Filled(width, fill);
  if (text.size() <= width) {
    // The division rounds down: 3 characters in width 6 get one fill on the left and two on the
    // right.
    const std::size_t left = (width - text.size()) / 2;
    result.replace(left, text.size(), text);
  } else {
    const std::size_t dropped_left = (text.size() - width) / 2;
    result = std::string(text.substr(dropped_left, width));
  }
  return Text255(result);
}

Text255 PadLeft(std::string_view text, std::uint8_t width, char fill) {
  std::string result = Filled(width, fill);
  if (text.size() <= width) {
    result.replace(width - text.size(), text.size(), text);
  } else {
    result = std::string(text.substr(0, width));
  }
  return Text255(result);
}

Text255 LeftStr(std::string_view text, std::uint8_t count) {
  return Text255(text.substr(0, count));
}

Text255 RightStr(std::string_view text, std::uint8_t count) {
  // Without this return, a count above the text's size would make the subtraction below wrap and
  // substr throw.
  if (count >= text.size()) return Text255(text);
  return Text255(text.substr(text.size() - count));
}

Text255 IntToText(std::int32_t value) {
  // Work on the magnitude as unsigned, so the most negative value needs no special case.
  std::uint32_t magnitude =
      value < 0 ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // Ten digits and a sign need 11 bytes; they are written backwards from the end, lowest digit
  // first.
  char digits[12];
  std::size_t start = sizeof digits;
  do {
    digits[--start] = static_cast<char>('0' + magnitude % 10U);
    magnitude /= 10U;
  } while (magnitude != 0);
  if (value < 0) digits[--start] = '-';
  return Text255(std::string_view(digits + start, sizeof digits - start));
}

Text<80> RepeatChar(std::uint8_t count, char character) {
  // A count of 0 gives an empty text, 81 a single character.
  const std::size_t copies = count > 80 ? 1 : count;
  return Text<80>(std::string(copies, character));
}

}  // namespace textutil
