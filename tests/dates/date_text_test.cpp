// SPDX-License-Identifier: MIT
// Date texts and day serials: known dates, loose texts, the 1900 corner and a century round trip.
#include "dates/date_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dates/internal/date_reading.h"

namespace dates {
namespace {

using L = DateLayout;

struct ReadCase {
  const char* text;
  DateLayout layout;
  std::uint16_t day, month, year;  // as the readers give them
  std::uint16_t serial;
  const char* back;  // SerialToDateText of the serial
};

void CheckRead(const ReadCase& c) {
  SCOPED_TRACE(std::string("text '") + c.text + "' layout " +
               std::to_string(static_cast<int>(c.layout)));
  EXPECT_EQ(internal::DayOfDateText(c.text, c.layout), c.day);
  EXPECT_EQ(internal::MonthOfDateText(c.text, c.layout), c.month);
  EXPECT_EQ(internal::YearOfDateText(c.text, c.layout), c.year);
  const std::uint16_t serial = DateTextToSerial(c.text, c.layout);
  EXPECT_EQ(serial, c.serial);
  EXPECT_EQ(SerialToDateText(serial, c.layout).str(), c.back);
}

TEST(DateTextToSerial, KnownDatesInEveryLayout) {
  const ReadCase cases[] = {
      {"01/01/80", L::kDdMmYy, 1, 1, 1980, 29219, "01/01/80"},
      {"29/02/96", L::kDdMmYy, 29, 2, 1996, 35122, "29/02/96"},
      {"290296", L::kDdMmYy, 29, 2, 1996, 35122, "29/02/96"},
      {"1/2/96", L::kDdMmYy, 1, 2, 1996, 35094, "01/02/96"},
      {"31/12/99", L::kDdMmYy, 31, 12, 1999, 36523, "31/12/99"},
      {"01/01/00", L::kDdMmYy, 1, 1, 2000, 36524, "01/01/00"},
      {"01/01/78", L::kDdMmYy, 1, 1, 1978, 28489, "01/01/78"},
      {"31/12/77", L::kDdMmYy, 31, 12, 2077, 65013, "31/12/77"},
      // Days that do not exist are counted on into the next month or back into the last.
      {"31/02/99", L::kDdMmYy, 31, 2, 1999, 36220, "03/03/99"},
      {"00/01/80", L::kDdMmYy, 0, 1, 1980, 29218, "31/12/79"},
      {"12/31/99", L::kMmDdYy, 31, 12, 1999, 36523, "12/31/99"},
      {"12/31/1999", L::kMmDdYyyy, 31, 12, 1999, 36523, "12/31/1999"},
      {"03/96", L::kMmYy, 1, 3, 1996, 35123, "03/96"},
      {"03/1996", L::kMmYyyy, 1, 3, 1996, 35123, "03/1996"},
      {"28/02/1900", L::kDdMmYyyy, 28, 2, 1900, 58, "28/02/1900"},
      {"01/03/1900", L::kDdMmYyyy, 1, 3, 1900, 59, "01/03/1900"},
      {"01/01/1900", L::kDdMmYyyy, 1, 1, 1900, 0, "  /  /    "},
  };
  for (const ReadCase& c : cases) CheckRead(c);
}

TEST(DateTextToSerial, LooselyWrittenTextsStillGiveADate) {
  const ReadCase cases[] = {
      {"1.2.96", L::kDdMmYy, 1, 2, 1996, 35094, "01/02/96"},
      {"1-2-96", L::kDdMmYy, 1, 2, 1996, 35094, "01/02/96"},
      {"1 2 96", L::kDdMmYy, 1, 2, 1996, 35094, "01/02/96"},
      {"1/2/96", L::kDdMmYyyy, 1, 2, 1996, 35094, "01/02/1996"},
      {"3-1996", L::kMmYyyy, 1, 3, 1996, 35123, "03/1996"},
      // A group longer than its field keeps its first digits: year 10.
      {"15-6-100", L::kDdMmYy, 15, 6, 2010, 40342, "15/06/10"},
      // Too few digits: the last character stands in for the missing ones.
      {"96", L::kDdMmYy, 96, 66, 2066, 62713, "14/09/71"},
      // All digits are read at fixed places whatever the length: year digits 19.
      {"29021996", L::kDdMmYy, 29, 2, 2019, 43523, "01/03/19"},
      // Nothing readable: day 0, month 0, year 2000, that is 30 November 1999.
      {"", L::kDdMmYy, 0, 0, 2000, 36492, "30/11/99"},
      {"xx", L::kDdMmYy, 0, 0, 2000, 36492, "30/11/99"},
  };
  for (const ReadCase& c : cases) CheckRead(c);
}

struct FormatCase {
  std::uint16_t day, month, year;
  DateLayout layout;
  const char* text;
};

TEST(FormatDate, FieldsOrderAndYearFolding) {
  const FormatCase cases[] = {
      {5, 7, 1996, L::kMmDdYy, "07/05/96"},
      {5, 7, 1996, L::kMmDdYyyy, "07/05/1996"},
      {5, 7, 1996, L::kMmYy, "07/96"},
      {5, 7, 1996, L::kMmYyyy, "07/1996"},
      {5, 7, 1996, L::kDdMmYy, "05/07/96"},
      {5, 7, 96, L::kDdMmYyyy, "05/07/1996"},
      {5, 7, 2000, L::kDdMmYy, "05/07/00"},
      {5, 7, 2003, L::kDdMmYy, "05/07/03"},
      {5, 7, 123, L::kDdMmYy, "05/07/23"},
      {123, 7, 96, L::kDdMmYy, "123/07/96"},
      // 1900 and 2000 both fold to 00 in the two-digit-year layouts.
      {1, 1, 1900, L::kMmDdYy, "01/01/00"},
      {1, 1, 2000, L::kMmYy, "01/00"},
      {1, 1, 2001, L::kDdMmYy, "01/01/01"},
      {1, 1, 1999, L::kMmYy, "01/99"},
      {1, 1, 1900, L::kDdMmYy, "01/01/00"},
      {1, 1, 1999, L::kDdMmYy, "01/01/99"},
      {9, 9, 2099, L::kDdMmYy, "09/09/99"},
      // Short years in four-digit layouts: 78 and later are 19xx, earlier 20xx.
      {1, 1, 12, L::kMmDdYyyy, "01/01/2012"},
      {1, 1, 77, L::kMmYyyy, "01/2077"},
      {1, 1, 78, L::kDdMmYyyy, "01/01/1978"},
      {1, 1, 1899, L::kDdMmYyyy, "01/01/3799"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatDate({.year = c.year, .month = c.month, .day = c.day}, c.layout).str(), c.text);
  }
}

struct SerialCase {
  std::uint16_t serial;
  DateLayout layout;
  const char* text;
};

TEST(SerialToDateText, NoDateAndTheEdgesOf1900AndOfTheRange) {
  const SerialCase cases[] = {
      {0, L::kMmDdYy, "  /  /  "},      {0, L::kMmDdYyyy, "  /  /    "},
      {0, L::kMmYy, "  /  "},           {0, L::kMmYyyy, "  /    "},
      {0, L::kDdMmYy, "  /  /  "},      {0, L::kDdMmYyyy, "  /  /    "},
      {1, L::kDdMmYyyy, "02/01/1900"},  {30, L::kDdMmYyyy, "31/01/1900"},
      {31, L::kDdMmYyyy, "01/02/1900"}, {58, L::kDdMmYyyy, "28/02/1900"},
      {59, L::kDdMmYyyy, "01/03/1900"}, {58, L::kDdMmYy, "28/02/00"},
      {29219, L::kMmYyyy, "01/1980"},   {65535, L::kDdMmYyyy, "06/06/2079"},
  };
  for (const SerialCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.serial) + " -> " + c.text);
    EXPECT_EQ(SerialToDateText(c.serial, c.layout).str(), c.text);
  }
}

bool IsLeap(int year) { return year % 4 == 0; }  // holds for every year in range

int DaysIn(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Every day of the two-digit-year window survives text -> serial -> text, and the serials
// run on one per day without a gap.
TEST(DateTextToSerial, EveryDayOfTheCenturyWindowRoundTrips) {
  std::uint16_t expected_serial = 28489;  // 1 January 1978
  int failures = 0;
  for (int year = 1978; year <= 2077 && failures < 5; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysIn(month, year); ++day) {
        const textutil::Text255 text = FormatDate({.year = static_cast<std::uint16_t>(year),
                                                   .month = static_cast<std::uint16_t>(month),
                                                   .day = static_cast<std::uint16_t>(day)},
                                                  L::kDdMmYy);
        const std::uint16_t serial = DateTextToSerial(text, L::kDdMmYy);
        const textutil::Text255 back = SerialToDateText(serial, L::kDdMmYy);
        if (serial != expected_serial || back != text) {
          ADD_FAILURE() << text.str() << ": serial " << serial << " (expected " << expected_serial
                        << "), back " << back.str();
          ++failures;
        }
        ++expected_serial;
      }
    }
  }
  EXPECT_EQ(expected_serial, 65014);  // one past 31 December 2077
}

}  // namespace
}  // namespace dates
