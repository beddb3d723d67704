// SPDX-License-Identifier: MIT
// Date texts and day serial numbers: writing, reading and converting both ways.
#include "dates/date_text.h"

#include "dates/internal/date_reading.h"
#include "textutil/fixed_width.h"

namespace dates {
namespace {

bool HasTwoDigitYear(DateLayout layout) {
  return layout == DateLayout::kMmDdYy || layout == DateLayout::kMmYy ||
         layout == DateLayout::kDdMmYy;
}

// At least two digits; larger values keep all of theirs (123 stays 123).
textutil::Text255 TwoDigitsAtLeast(std::uint16_t value) {
  const textutil::Text255 digits = textutil::IntToText(value);
  return value < 10 ? textutil::PadLeft(digits, 2, '0') : digits;
}

std::uint16_t FoldYear(std::uint16_t year, DateLayout layout) {
  if (HasTwoDigitYear(layout)) {
    if (year < 100) return year;
    if (year <= 1900) return static_cast<std::uint16_t>(year % 100U);
    if (year < 2000) return static_cast<std::uint16_t>(year - 1900U);
    return static_cast<std::uint16_t>(year - 2000U);
  }
  if (year >= 1900) return year;
  if (year >= 78) return static_cast<std::uint16_t>(year + 1900U);
  return static_cast<std::uint16_t>(year + 2000U);
}

// Serial 0 is "no date": the layout's separators with blank fields.
textutil::Text255 BlankDateText(DateLayout layout) {
  switch (layout) {
    case DateLayout::kMmDdYy:
    case DateLayout::kDdMmYy: return "  /  /  ";
    case DateLayout::kMmDdYyyy:
    case DateLayout::kDdMmYyyy: return "  /  /    ";
    case DateLayout::kMmYy: return "  /  ";
    case DateLayout::kMmYyyy: return "  /    ";
  }
  return "";
}

}  // namespace

textutil::Text255 FormatDate(CalendarDate date, DateLayout layout) {
  const textutil::Text255 day_text = TwoDigitsAtLeast(date.day);
  const textutil::Text255 month_text = TwoDigitsAtLeast(date.month);
  const textutil::Text255 year_text = TwoDigitsAtLeast(FoldYear(date.year, layout));
  switch (layout) {
    case DateLayout::kMmDdYy:
    case DateLayout::kMmDdYyyy: return textutil::Join(month_text, "/", day_text, "/", year_text);
    case DateLayout::kMmYy:
    case DateLayout::kMmYyyy: return textutil::Join(month_text, "/", year_text);
    case DateLayout::kDdMmYy:
    case DateLayout::kDdMmYyyy: return textutil::Join(day_text, "/", month_text, "/", year_text);
  }
  return "";
}

std::uint16_t DateTextToSerial(std::string_view text, DateLayout layout) {
  const std::uint32_t day = internal::DayOfDateText(text, layout);
  std::uint32_t month = internal::MonthOfDateText(text, layout);
  std::uint32_t year = internal::YearOfDateText(text, layout);

  // 1900 was no leap year, but the formula below counts it as one; its first two months
  // are counted directly instead.
  if (year == 1900 && month <= 2) {
    return static_cast<std::uint16_t>((month == 1 ? day - 1U : day + 30U) & 0xFFFFU);
  }
  // Count the year from March so that the leap day falls at its end.
  if (month > 2) {
    month -= 3;
  } else {
    month += 9;
    year -= 1;
  }
  // Years before 1900 wrap like the 16-bit difference they come from.
  const std::uint32_t years_since_1900 = (year - 1900U) & 0xFFFFU;
  const std::uint32_t serial = years_since_1900 * 1461U / 4U + (month * 153U + 2U) / 5U + day + 58U;
  return static_cast<std::uint16_t>(serial & 0xFFFFU);
}

textutil::Text255 SerialToDateText(std::uint16_t serial, DateLayout layout) {
  if (serial == 0) return BlankDateText(layout);
  if (serial <= 30) {
    return FormatDate({.year = 1900, .month = 1, .day = static_cast<std::uint16_t>(serial + 1U)},
                      layout);
  }
  if (serial <= 58) {
    return FormatDate({.year = 1900, .month = 2, .day = static_cast<std::uint16_t>(serial - 30U)},
                      layout);
  }

  // The inverse of the March-based count in DateTextToSerial.
  const std::uint32_t t = 4U * serial - 233U;
  std::uint32_t year = t / 1461U + 1900U;
  const std::uint32_t u = (t % 1461U) / 4U * 5U + 2U;
  const std::uint32_t m = u / 153U;
  const std::uint32_t day = (u % 153U) / 5U + 1U;
  std::uint32_t month = 0;
  if (m < 10) {
    month = m + 3U;
  } else {
    month = m - 9U;
    year += 1;
  }
  return FormatDate({.year = static_cast<std::uint16_t>(year),
                     .month = static_cast<std::uint16_t>(month),
                     .day = static_cast<std::uint16_t>(day)},
                    layout);
}

}  // namespace dates
