// SPDX-License-Identifier: MIT
// The five stamp texts every bulletin of a run shows: reset date, run date and time, and the
// online time all-time and since the reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "dates/calendar_date.h"
#include "model/reset_date.h"
#include "model/totals.h"
#include "platform/clock.h"
#include "textutil/text.h"

namespace bulletin {

// The time texts have room for the longest ones there are: nine-character negative hours with
// two-digit negative minutes, as "-35791393 t -59 min" (-2147483639 minutes). The bulletins show
// a figure whole, so the stamp must not cut one either.
inline constexpr std::size_t kTimeTextCapacity = 19;
using TimeTextField = textutil::Text<kTimeTextCapacity>;

// The two dates are kept once more with their full years for the figures file: the texts' two
// digits lose the century.
struct ReportStamp {
  textutil::Text<8> reset_date_text;  // DD/MM/YY
  TimeTextField total_time_text;      // "<hours> t <minutes> min"
  TimeTextField period_time_text;     // the same, since the reset
  textutil::Text<8> today_text;       // DD/MM/YY
  textutil::Text<8> now_text;         // HH:MM:SS
  // The days of reset_date_text and today_text with their full years; nullopt where the text is
  // blank (no date).
  std::optional<dates::CalendarDate> reset_date;
  std::optional<dates::CalendarDate> today;
};

// "<m div 60> t <m mod 60> min", signed division truncating toward zero.
TimeTextField TimeText(std::int32_t minutes);

// Reads the date before the time, so a run across midnight shows the old date.
ReportStamp BuildReportStamp(const model::ResetDateRecord& reset_date, const model::Totals& totals,
                             platform::Clock& clock);

}  // namespace bulletin
