// SPDX-License-Identifier: MIT
// Date texts in six layouts and day serial numbers counted from 1 January 1900.
// The serial lets an impossible date (day 0, 31 February) come out as the real date it stands for.
#pragma once

#include <cstdint>
#include <string_view>

#include "dates/calendar_date.h"
#include "textutil/text.h"

namespace dates {

// The six date-text forms; layouts 1, 3 and 5 carry a two-digit year.
enum class DateLayout : std::uint8_t {
  kMmDdYy = 1,
  kMmDdYyyy = 2,
  kMmYy = 3,
  kMmYyyy = 4,
  kDdMmYy = 5,
  kDdMmYyyy = 6,
};

// A full year (1996) or a short one (96) is folded to the layout's year width.
textutil::Text255 FormatDate(CalendarDate date, DateLayout layout);

// Days since 1 January 1900 (serial 0), modulo 65536; loosely written texts are read too,
// and a text that is not a date still gives a number.
std::uint16_t DateTextToSerial(std::string_view text, DateLayout layout);

// Serial 0 means "no date" and gives the blank text of the layout ("  /  /  " and so on).
textutil::Text255 SerialToDateText(std::uint16_t serial, DateLayout layout);

}  // namespace dates
