// SPDX-License-Identifier: MIT
// Reading day, month and year out of a date text, strict or loosely written.
#include "dates/internal/date_reading.h"

#include <cstddef>

#include "textutil/fixed_width.h"

namespace dates::internal {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t LeadingDigits(std::string_view text) {
  std::size_t count = 0;
  while (count < text.size() && IsDigit(text[count])) ++count;
  return count;
}

// Drops `count` characters from the front, or all there are.
std::string_view DropFront(std::string_view text, std::size_t count) {
  // The count is clamped because substr throws when it starts past the end, as it would after a
  // text's last group, where no separator follows.
  return text.substr(count < text.size() ? count : text.size());
}

// Where a field's digits stand in a normalised or all-digit text.
struct DigitSpan {
  // Positions count digits, not characters, so one span serves both "311296" and "31\12\96".
  std::uint8_t first;  // 1-based; 0 means the layout has no such field
  std::uint8_t count;
};

DigitSpan DaySpan(DateLayout layout) {
  switch (layout) {
    case DateLayout::kMmDdYy:
    case DateLayout::kMmDdYyyy: return {3, 2};
    case DateLayout::kDdMmYy:
    case DateLayout::kDdMmYyyy: return {1, 2};
    default: return {0, 0};
  }
}

DigitSpan MonthSpan(DateLayout layout) {
  switch (layout) {
    case DateLayout::kMmDdYy:
    case DateLayout::kMmDdYyyy:
    case DateLayout::kMmYy:
    case DateLayout::kMmYyyy: return {1, 2};
    case DateLayout::kDdMmYy:
    case DateLayout::kDdMmYyyy: return {3, 2};
    default: return {0, 0};
  }
}

// The year follows two digits for each field before it: it starts at digit 5 after day and month,
// and at digit 3 after a month alone.
DigitSpan YearSpan(DateLayout layout) {
  switch (layout) {
    case DateLayout::kMmDdYy:
    case DateLayout::kDdMmYy: return {5, 2};
    case DateLayout::kMmDdYyyy:
    case DateLayout::kDdMmYyyy: return {5, 4};
    case DateLayout::kMmYy: return {3, 2};
    case DateLayout::kMmYyyy: return {3, 4};
    default: return {0, 0};
  }
}

// Each reader works on its own copy, cut like any stored text.
std::uint16_t ReadField(std::string_view text, DateLayout layout, DigitSpan span) {
  textutil::Text255 copy(text);
  // An all-digit text already has its digits where the spans expect them. Any other text must be
  // padded first, or the missing zeros of "1/2/96" would shift every later position.
  if (!AllDigits(copy)) copy = NormaliseDateText(copy, layout);
  textutil::Text<4> picked;
  for (std::uint8_t i = 0; i < span.count; ++i) {
    picked.Append(PickDigit(copy, static_cast<std::uint8_t>(span.first + i)));
  }
  return TextToInt(picked);
}

}  // namespace

bool AllDigits(std::string_view text) { return LeadingDigits(text) == text.size(); }

// Splits the text at whatever single character follows each run of digits, then pads the groups
// with zeros to fixed widths. In kDdMmYy, "1/2/96" gives the groups 1, 2 and 96 and becomes
// "01\02\96".
textutil::Text255 NormaliseDateText(std::string_view text, DateLayout layout) {
  const std::size_t a_length = LeadingDigits(text);
  const std::string_view group_a = text.substr(0, a_length);
  const std::string_view rest = DropFront(text, a_length + 1);
  const std::size_t b_length = LeadingDigits(rest);
  const std::string_view group_b = rest.substr(0, b_length);
  // Unlike the first two groups, this one is not limited to digits: it takes up to four characters
  // as they stand.
  const std::string_view group_c = DropFront(rest, b_length + 1).substr(0, 4);

  // In kMmYyyy the second group is the year: "3/96" becomes "03\0096", whose digits 3 to 6 read as
  // 96 and then count as 1996.
  const std::uint8_t b_width = layout == DateLayout::kMmYyyy ? 4 : 2;
  textutil::Text255 result = textutil::Join(textutil::PadLeft(group_a, 2, '0'), "\\",
                                            textutil::PadLeft(group_b, b_width, '0'));
  std::uint8_t c_width = 0;
  switch (layout) {
    case DateLayout::kMmDdYy:
    case DateLayout::kDdMmYy: c_width = 2; break;
    case DateLayout::kMmDdYyyy:
    case DateLayout::kDdMmYyyy: c_width = 4; break;
    default: break;  // month-and-year layouts have no third field
  }
  if (c_width != 0) {
    result.Append("\\");
    result.Append(textutil::PadLeft(group_c, c_width, '0'));
  }
  return result;
}

// Separators are passed over without being counted, so digit 5 of "01\02\96" is the 9. A text with
// fewer than n digits gives its last character, and an empty one a NUL, which TextToInt turns into
// 0.
char PickDigit(std::string_view text, std::uint8_t n) {
  if (text.empty()) return '\0';
  std::uint8_t seen = 0;
  for (const char c : text) {
    if (IsDigit(c) && ++seen == n) return c;
  }
  return text.back();
}

std::uint16_t TextToInt(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::string_view digits = text.substr(pos);
  // One stray character, even a trailing blank, makes the whole number 0 rather than a partial
  // value.
  if (digits.empty() || !AllDigits(digits)) return 0;
  std::uint32_t value = 0;  // wraps modulo 2^32, which keeps it right modulo 65536
  for (const char c : digits) value = value * 10U + static_cast<std::uint32_t>(c - '0');
  // Negation wraps too: "-1" comes out as 65535.
  if (negative) value = 0U - value;
  return static_cast<std::uint16_t>(value & 0xFFFFU);
}

std::uint16_t DayOfDateText(std::string_view text, DateLayout layout) {
  const DigitSpan span = DaySpan(layout);
  // Month-and-year layouts name a month, which starts on its first day.
  if (span.count == 0) return layout == DateLayout::kMmYy || layout == DateLayout::kMmYyyy ? 1 : 0;
  return ReadField(text, layout, span);
}

// No range check is made here, so a month 13 goes on to the caller as 13.
std::uint16_t MonthOfDateText(std::string_view text, DateLayout layout) {
  return ReadField(text, layout, MonthSpan(layout));
}

std::uint16_t YearOfDateText(std::string_view text, DateLayout layout) {
  const std::uint16_t year = ReadField(text, layout, YearSpan(layout));
  // Short years fall in 1978 to 2077: 77 gives 2077 and 78 gives 1978. Three-digit values count
  // from 1900, so 101 gives 2001, and from 1000 on the year stands as written.
  if (year < 78) return static_cast<std::uint16_t>(year + 2000U);
  if (year < 1000) return static_cast<std::uint16_t>(year + 1900U);
  return year;
}

}  // namespace dates::internal
