// SPDX-License-Identifier: MIT
// The report stamp: online time texts, reset and run dates through the day serial, the run's
// time, and the order in which the clock is read.
#include "bulletin/report_stamp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "support/fake_platform.h"

namespace bulletin_test {
namespace {

using bulletin::BuildReportStamp;
using bulletin::ReportStamp;

// Sets the date fields alone. The fake clock takes date and time as separate readings, so the time
// of day comes from the helper below.
platform::LocalDateTime Date(std::uint8_t day, std::uint8_t month, std::uint16_t year) {
  platform::LocalDateTime date;
  date.day = day;
  date.month = month;
  date.year = year;
  return date;
}

// The counterpart for the time reading; its date fields are left at their defaults.
platform::LocalDateTime Time(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds) {
  platform::LocalDateTime time;
  time.hours = hours;
  time.minutes = minutes;
  time.seconds = seconds;
  return time;
}

// The year is the record's single byte, not a full year: the cases below read 95 as 1995, 101 as
// 2001 and 70 as 2070.
model::ResetDateRecord ResetDate(std::uint8_t day, std::uint8_t month, std::uint8_t year) {
  model::ResetDateRecord record;
  record.day = day;
  record.month = month;
  record.year = year;
  return record;
}

// Builds one stamp from a clock with fixed readings. A test names only the inputs it is about;
// reset date and totals default to value-initialised records. The clock is local, so a test that
// has to change it between readings builds its own.
ReportStamp StampAt(platform::LocalDateTime date, platform::LocalDateTime time,
                    const model::ResetDateRecord& reset = {}, const model::Totals& totals = {}) {
  support::FakeClock clock(date, time);
  return BuildReportStamp(reset, totals, clock);
}

// The two ends of the range, where a difference wraps and where the hours reach eight digits:
// 2147483647 minutes are 35791394 hours and 7 minutes.
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Hours are the quotient by 60 and minutes the remainder, each with its own sign: -75 gives -1 and
// -15. At -30 the hours are 0, so only the minutes show that the time is negative.
TEST(TimeText, HoursAndMinutesTruncateTowardZero) {
  struct Case {
    std::int32_t minutes;
    std::string expected;
  };
  // The extremes are not the longest: the smallest value leaves -8 minutes, one digit, while
  // -2147483639 is 35791393 * 60 + 59 below zero and needs two.
  const Case cases[] = {
      {0, "0 t 0 min"},
      {59, "0 t 59 min"},
      {60, "1 t 0 min"},
      {61, "1 t 1 min"},
      {12345, "205 t 45 min"},
      {-30, "0 t -30 min"},
      {-60, "-1 t 0 min"},
      {-75, "-1 t -15 min"},
      {kMax32, "35791394 t 7 min"},
      {kMin32, "-35791394 t -8 min"},
      // Nine-character hours with two-digit minutes, 19 characters: the longest there are.
      {-600000010, "-10000000 t -10 min"},
      {-2147483639, "-35791393 t -59 min"},
      {kMin32 + 60, "-35791393 t -8 min"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    EXPECT_EQ(bulletin::TimeText(c.minutes).str(), c.expected);
  }
}

TEST(ReportStamp, OnlineTimeAllTimeAndSinceTheReset) {
  // The period is the difference in minutes, split only afterwards: 554087 - 505370 = 48717, which
  // is 811 hours and 57 minutes. Fewer minutes than at the reset give a negative time, as 100 -
  // 175 = -75 does, and the smallest value less 1 wraps to the largest.
  struct Case {
    const char* name;
    std::int32_t online_minutes;
    std::int32_t online_minutes_at_reset;
    std::string total;
    std::string period;
  };
  const Case cases[] = {
      {"nothing on line", 0, 0, "0 t 0 min", "0 t 0 min"},
      {"nothing since the reset", 554087, 554087, "9234 t 47 min", "0 t 0 min"},
      {"since the reset", 554087, 505370, "9234 t 47 min", "811 t 57 min"},
      {"fewer minutes than at the reset", 100, 175, "1 t 40 min", "-1 t -15 min"},
      {"largest total", kMax32, 0, "35791394 t 7 min", "35791394 t 7 min"},
      {"difference wraps around", kMin32, 1, "-35791394 t -8 min", "35791394 t 7 min"},
      {"the longest texts", -2147483639, 0, "-35791393 t -59 min", "-35791393 t -59 min"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Totals totals;
    totals.online_minutes = c.online_minutes;
    totals.online_minutes_at_reset = c.online_minutes_at_reset;
    // Date and time are arbitrary here, as the online time texts do not depend on the clock.
    const ReportStamp stamp = StampAt(Date(5, 7, 2024), Time(12, 0, 0), {}, totals);
    EXPECT_EQ(stamp.total_time_text.str(), c.total);
    EXPECT_EQ(stamp.period_time_text.str(), c.period);
  }
}

TEST(ReportStamp, ResetDateShowsTheRealDateItCountsAs) {
  // A day or month out of range carries over instead of being refused. February 1995 has 28 days,
  // so its 31st is three days later, 3 March; day 0 of March is the last of February; month 13 is
  // January of the next year.
  struct Case {
    std::uint8_t day, month, year;
    std::string expected;
  };
  const Case cases[] = {
      {1, 1, 80, "01/01/80"},  // the substitute for a missing STATFILE
      {24, 12, 95, "24/12/95"}, {29, 2, 96, "29/02/96"},  {29, 2, 95, "01/03/95"},
      {31, 2, 95, "03/03/95"},  {31, 4, 99, "01/05/99"},  {0, 3, 95, "28/02/95"},
      {1, 13, 95, "01/01/96"},  {15, 6, 101, "15/06/01"},
  };
  for (const Case& c : cases) {
    // The unary plus turns the 8-bit values into ints; without it they would be printed as
    // characters.
    SCOPED_TRACE(testing::Message() << +c.day << "/" << +c.month << "/" << +c.year);
    const ReportStamp stamp =
        StampAt(Date(5, 7, 2024), Time(12, 0, 0), ResetDate(c.day, c.month, c.year));
    EXPECT_EQ(stamp.reset_date_text.str(), c.expected);
  }
}

TEST(ReportStamp, RunDateInTwoDigitYears) {
  // The clock's year is a full 16-bit number here, unlike the byte in the reset record, and is
  // shown by its last two digits: 2000 gives 00 and 2077 gives 77. 29 February 2000 must stay as
  // it is, since that year is a leap year.
  struct Case {
    std::uint8_t day, month;
    std::uint16_t year;
    std::string expected;
  };
  const Case cases[] = {
      {5, 7, 2024, "05/07/24"},   {1, 1, 2000, "01/01/00"},  {31, 12, 1999, "31/12/99"},
      {1, 1, 1980, "01/01/80"},   {29, 2, 2000, "29/02/00"}, {1, 3, 2001, "01/03/01"},
      {31, 12, 2077, "31/12/77"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(StampAt(Date(c.day, c.month, c.year), Time(0, 0, 0)).today_text.str(), c.expected);
  }
}

// The texts keep two digits; the figures file gets the same days in their own centuries.
TEST(ReportStamp, BothDatesKeepTheirFullYearsBesideTheTexts) {
  // Each case gives the same day twice, as a full date and as text, because the text alone cannot
  // tell 1970 from 2070.
  struct Case {
    const char* name;
    platform::LocalDateTime today;
    model::ResetDateRecord reset;
    dates::CalendarDate full_today;
    dates::CalendarDate full_reset;
    std::string today_text;
    std::string reset_text;
  };
  // The two sources treat years differently. The clock's year is kept as given, so 1970 stays
  // 1970, whereas a reset byte of 70 counts as 2070. Bytes from 80 on in these cases are added to
  // 1900: 178 gives 2078 and 200 gives 2100. The last case carries month 13 of 1999 into January
  // 2000, so the century changes as well.
  const Case cases[] = {
      {"a run in 2024",
       Date(5, 7, 2024),
       ResetDate(1, 1, 80),
       {2024, 7, 5},
       {1980, 1, 1},
       "05/07/24",
       "01/01/80"},
      {"a clock at 1970",
       Date(1, 1, 1970),
       ResetDate(24, 12, 95),
       {1970, 1, 1},
       {1995, 12, 24},
       "01/01/70",
       "24/12/95"},
      {"a clock at 2100",
       Date(1, 1, 2100),
       ResetDate(29, 2, 96),
       {2100, 1, 1},
       {1996, 2, 29},
       "01/01/00",
       "29/02/96"},
      {"a clock at 2078",
       Date(1, 6, 2078),
       ResetDate(31, 2, 95),
       {2078, 6, 1},
       {1995, 3, 3},
       "01/06/78",
       "03/03/95"},
      {"reset year 70 by the host's two digits",
       Date(5, 7, 2024),
       ResetDate(1, 1, 70),
       {2024, 7, 5},
       {2070, 1, 1},
       "05/07/24",
       "01/01/70"},
      {"reset year byte 101",
       Date(5, 7, 2024),
       ResetDate(15, 6, 101),
       {2024, 7, 5},
       {2001, 6, 15},
       "05/07/24",
       "15/06/01"},
      {"reset year byte 178",
       Date(5, 7, 2024),
       ResetDate(1, 3, 178),
       {2024, 7, 5},
       {2078, 3, 1},
       "05/07/24",
       "01/03/78"},
      {"reset year byte 200",
       Date(5, 7, 2024),
       ResetDate(1, 3, 200),
       {2024, 7, 5},
       {2100, 3, 1},
       "05/07/24",
       "01/03/00"},
      {"an impossible reset date across a year",
       Date(5, 7, 2024),
       ResetDate(1, 13, 99),
       {2024, 7, 5},
       {2000, 1, 1},
       "05/07/24",
       "01/01/00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReportStamp stamp = StampAt(c.today, Time(12, 0, 0), c.reset);
    // Full dates and texts are checked side by side, so a shift in one of them alone is noticed.
    EXPECT_EQ(stamp.today, c.full_today);
    EXPECT_EQ(stamp.reset_date, c.full_reset);
    EXPECT_EQ(stamp.today_text.str(), c.today_text);
    EXPECT_EQ(stamp.reset_date_text.str(), c.reset_text);
  }
}

TEST(ReportStamp, RunTimeWithTwoDigitFields) {
  // Fields below 10 need a leading zero, so the text is 8 characters long in all of these cases.
  struct Case {
    std::uint8_t hours, minutes, seconds;
    std::string expected;
  };
  const Case cases[] = {
      {9, 5, 3, "09:05:03"},
      {0, 0, 0, "00:00:00"},
      {23, 59, 59, "23:59:59"},
      {10, 0, 9, "10:00:09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(StampAt(Date(5, 7, 2024), Time(c.hours, c.minutes, c.seconds)).now_text.str(),
              c.expected);
  }
}

TEST(ReportStamp, DateIsReadBeforeTimeSoMidnightKeepsTheOldDate) {
  // Midnight passes after the first reading, whichever of date or time that is.
  support::FakeClock clock(Date(31, 12, 1999), Time(23, 59, 59));
  // Has to be set before the stamp is built, which is why this test does not go through StampAt.
  // The first reading still gives the old day, and a later one gives the new.
  clock.after_first_reading = Date(1, 1, 2000);  // at 00:00:00
  const ReportStamp stamp = BuildReportStamp({}, {}, clock);
  // The pair shows the order: the old date with the new time means the date was read first.
  // Reading the time first would give 23:59:59 with 01/01/00.
  EXPECT_EQ(stamp.today_text.str(), "31/12/99");
  EXPECT_EQ(stamp.now_text.str(), "00:00:00");
}

}  // namespace
}  // namespace bulletin_test
