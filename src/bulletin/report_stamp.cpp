// SPDX-License-Identifier: MIT
// The report stamp: the reset date and the run's date and time as DD/MM/YY and HH:MM:SS, and the
// online time as hours and minutes.
#include "bulletin/report_stamp.h"

#include <cstdint>

#include "dates/date_text.h"
#include "textutil/fixed_width.h"
#include "textutil/text.h"

namespace bulletin {
namespace {

using textutil::IntToText;
using textutil::Join;

constexpr dates::DateLayout kStampLayout = dates::DateLayout::kDdMmYy;

// Through the day serial and back, so an impossible date (a 31 February, a day 0) shows as the
// real date it counts as.
textutil::Text<8> StampDate(dates::CalendarDate date) {
  const textutil::Text255 written = dates::FormatDate(date, kStampLayout);
  return dates::SerialToDateText(dates::DateTextToSerial(written, kStampLayout), kStampLayout);
}

// The day that StampDate shows, with its full year. The date library reads the text's two
// digits through its century rule (1978 to 2077); the real date lies a whole number of
// centuries from that reading, as far as `full_year` lies from it.
std::optional<dates::CalendarDate> StampFullDate(dates::CalendarDate date,
                                                 std::uint16_t full_year) {
  const textutil::Text255 written = dates::FormatDate(date, kStampLayout);
  const textutil::Text255 full = dates::SerialToDateText(
      dates::DateTextToSerial(written, kStampLayout), dates::DateLayout::kDdMmYyyy);
  const std::string_view d = full.view();  // DD/MM/YYYY, blank for no date
  if (d.size() != 10 || d[0] == ' ') return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t length) {
    unsigned value = 0;
    for (const char c : d.substr(at, length)) value = value * 10 + static_cast<unsigned>(c - '0');
    return value;
  };
  const unsigned two_digits = full_year % 100U;
  const int read_as = static_cast<int>(two_digits >= 78 ? 1900 + two_digits : 2000 + two_digits);
  const int year_shown = static_cast<int>(number(6, 4)) + (static_cast<int>(full_year) - read_as);
  return dates::CalendarDate{.year = static_cast<std::uint16_t>(year_shown),
                             .month = static_cast<std::uint16_t>(number(3, 2)),
                             .day = static_cast<std::uint16_t>(number(0, 2))};
}

// The full year of a STATFILE year byte: two digits (0 to 99) as the host's own century rule
// reads them, 78 to 99 as 1978 to 1999 and 0 to 77 as 2000 to 2077; a byte from 100 on counts
// the years since 1900 (101 is 2001, 200 is 2100).
std::uint16_t ResetYear(std::uint8_t year_byte) {
  if (year_byte >= 100) return static_cast<std::uint16_t>(1900 + year_byte);
  return static_cast<std::uint16_t>(year_byte >= 78 ? 1900 + year_byte : 2000 + year_byte);
}

// Two digits with a leading zero, as a clock shows them.
textutil::Text255 TwoDigits(std::uint8_t value) {
  return textutil::PadLeft(IntToText(value), 2, '0');
}

}  // namespace

TimeTextField TimeText(std::int32_t minutes) {
  // C++ division truncates toward zero and the remainder takes the dividend's sign, so a
  // negative period shows its minus sign on both parts.
  return Join(IntToText(minutes / 60), " t ", IntToText(minutes % 60), " min");
}

ReportStamp BuildReportStamp(const model::ResetDateRecord& reset_date, const model::Totals& totals,
                             platform::Clock& clock) {
  ReportStamp stamp;
  // The record's year byte as the text shows it: two digits, or more that the text folds.
  const dates::CalendarDate reset{
      .year = reset_date.year, .month = reset_date.month, .day = reset_date.day};
  stamp.reset_date_text = StampDate(reset);
  stamp.reset_date = StampFullDate(reset, ResetYear(reset_date.year));
  stamp.total_time_text = TimeText(totals.online_minutes);
  stamp.period_time_text =
      TimeText(model::WrappingSub(totals.online_minutes, totals.online_minutes_at_reset));

  // Date first: a run that crosses midnight between the two readings keeps the old date.
  const platform::LocalDateTime today = clock.Today();
  const platform::LocalDateTime now = clock.Now();

  // 2000 is not "after 2000", so it becomes 100, which the two-digit layout writes as 00.
  std::uint16_t year = today.year;
  if (year > 2000) {
    year = static_cast<std::uint16_t>(year - 2000);
  } else if (year > 1900) {
    year = static_cast<std::uint16_t>(year - 1900);
  }
  const dates::CalendarDate shown{.year = year, .month = today.month, .day = today.day};
  stamp.today_text = StampDate(shown);
  stamp.today = StampFullDate(shown, today.year);
  stamp.now_text =
      Join(TwoDigits(now.hours), ":", TwoDigits(now.minutes), ":", TwoDigits(now.seconds));
  return stamp;
}

}  // namespace bulletin
