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
textutil::Text<8> StampDate(std::uint16_t day, std::uint16_t month, std::uint16_t year) {
  const textutil::Text255 written = dates::FormatDate(day, month, year, kStampLayout);
  return dates::SerialToDateText(dates::DateTextToSerial(written, kStampLayout), kStampLayout);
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
  stamp.reset_date_text = StampDate(reset_date.day, reset_date.month, reset_date.year);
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
  stamp.today_text = StampDate(today.day, today.month, year);
  stamp.now_text =
      Join(TwoDigits(now.hours), ":", TwoDigits(now.minutes), ":", TwoDigits(now.seconds));
  return stamp;
}

}  // namespace bulletin
