// SPDX-License-Identifier: MIT
// Moments as text, and the periods they fall in.
#include "history/periods.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace history {
namespace {

// Writes a run's moment and its periods as fixed-width text, reads a moment back, and maps period
// kinds, table kinds and counters to and from the words the database keeps. Years and months are
// taken straight from the date; a week goes through a day count, steps back to its first day and
// becomes a date again. Numbers are filled in from the last digit backwards with leading zeros, so
// a caller must give a width of at most 8 and a value that fits it.
void AppendNumber(std::string& out, unsigned value, int digits) {
  std::array<char, 8> buffer{};
  for (int i = digits - 1; i >= 0; --i) {
    buffer[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(buffer.data(), static_cast<std::size_t>(digits));
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the year before, so that a leap day is the last day
  // of its year and shifts no later month.
  y -= m <= 2 ? 1 : 0;
  // Division rounds towards zero, so a negative year is moved down first: -1 gives -400 / 400 =
  // -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March: for 24 December the month counts as 9, (153 * 9 + 2) / 5 = 275, and 275 +
  // 24 - 1 = 298.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

Civil CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The leap days up to `doe` are taken out before dividing, so that the last day of an era,
  // 146096, gives 145999 / 365 = 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // `mp` counts from March: 0 gives 3, 9 gives 12, 10 gives 1. January and February then get back
  // the year taken from them.
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

}  // namespace

std::string TimeText(const model::RunTime& time) {
  std::string out;
  out.reserve(19);
  AppendNumber(out, time.year, 4);
  out += '-';
  AppendNumber(out, time.month, 2);
  out += '-';
  AppendNumber(out, time.day, 2);
  out += ' ';
  AppendNumber(out, time.hour, 2);
  out += ':';
  AppendNumber(out, time.minute, 2);
  out += ':';
  AppendNumber(out, time.second, 2);
  return out;
}

std::optional<model::RunTime> ParseTimeText(std::string_view text) {
  // The fields are read at fixed offsets without a bounds check of their own, so the length has to
  // be settled first.
  if (text.size() != 19) return std::nullopt;
  const auto field = [&](std::size_t at, std::size_t length) -> std::optional<unsigned> {
    unsigned value = 0;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, first + length, value);
    // A number that ends early, as in "1 ", is refused too: the digits must fill the whole field.
    if (error != std::errc() || end != first + length) return std::nullopt;
    return value;
  };
  const auto year = field(0, 4), month = field(5, 2), day = field(8, 2), hour = field(11, 2),
             minute = field(14, 2), second = field(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  return model::RunTime{.year = static_cast<std::uint16_t>(*year),
                        .month = static_cast<std::uint8_t>(*month),
                        .day = static_cast<std::uint8_t>(*day),
                        .hour = static_cast<std::uint8_t>(*hour),
                        .minute = static_cast<std::uint8_t>(*minute),
                        .second = static_cast<std::uint8_t>(*second)};
}

std::string PeriodId(model::PeriodKind kind, const model::RunTime& time, model::WeekStart start) {
  std::string out;
  switch (kind) {
    case model::PeriodKind::kYear: AppendNumber(out, time.year, 4); return out;
    case model::PeriodKind::kMonth:
      AppendNumber(out, time.year, 4);
      out += '-';
      AppendNumber(out, time.month, 2);
      return out;
    case model::PeriodKind::kWeek: break;
  }
  const std::int64_t days = DaysFromCivil(time.year, time.month, time.day);
  // 1970-01-01 was a Thursday: weekday 0 is Sunday.
  const std::int64_t weekday = ((days % 7) + 7 + 4) % 7;
  // 2026-12-24 is day 20811, weekday 4: it goes back 4 days to Sunday the 20th, or (4 + 6) % 7 = 3
  // days to Monday the 21st.
  const std::int64_t back = start == model::WeekStart::kSunday ? weekday : (weekday + 6) % 7;
  // The first day may lie in the month or year before: with weeks from Monday, 2027-01-01 belongs
  // to "2026-12-28".
  const Civil first = CivilFromDays(days - back);
  AppendNumber(out, static_cast<unsigned>(first.year), 4);
  out += '-';
  AppendNumber(out, first.month, 2);
  out += '-';
  AppendNumber(out, first.day, 2);
  return out;
}

std::string ResetDateText(const model::ResetDateRecord& reset) {
  const unsigned year = reset.year >= 80 ? 1900u + reset.year : 2000u + reset.year;
  std::string out;
  AppendNumber(out, year, 4);
  out += '-';
  AppendNumber(out, reset.month, 2);
  out += '-';
  AppendNumber(out, reset.day, 2);
  return out;
}

std::string_view PeriodKindName(model::PeriodKind kind) {
  switch (kind) {
    case model::PeriodKind::kMonth: return "month";
    case model::PeriodKind::kYear: return "year";
    case model::PeriodKind::kWeek: break;
  }
  // These words are stored and searched for in `periods` and `fame`: changing one would hide the
  // rows already written.
  return "week";
}

model::TableKind TableKindOf(model::PeriodKind kind) {
  switch (kind) {
    case model::PeriodKind::kMonth: return model::TableKind::kMonth;
    case model::PeriodKind::kYear: return model::TableKind::kYear;
    case model::PeriodKind::kWeek: break;
  }
  return model::TableKind::kWeek;
}

std::string_view TableKindName(model::TableKind kind) {
  switch (kind) {
    case model::TableKind::kSinceReset: return "since_reset";
    case model::TableKind::kWeek: return "week";
    case model::TableKind::kMonth: return "month";
    case model::TableKind::kYear: return "year";
    case model::TableKind::kAllTime: break;
  }
  return "all_time";
}

// Compares against TableKindName itself, so the two directions cannot drift apart; a new kind must
// be added to this list to be found.
std::optional<model::TableKind> TableKindNamed(std::string_view name) {
  for (const model::TableKind kind :
       {model::TableKind::kAllTime, model::TableKind::kSinceReset, model::TableKind::kWeek,
        model::TableKind::kMonth, model::TableKind::kYear}) {
    if (TableKindName(kind) == name) return kind;
  }
  return std::nullopt;
}

std::optional<model::Counter> CounterNamed(std::string_view name) {
  for (const model::Counter counter :
       {model::Counter::kCalls, model::Counter::kMessages, model::Counter::kUploads,
        model::Counter::kDownloads, model::Counter::kTimeOnLine}) {
    if (model::CounterName(counter) == name) return counter;
  }
  return std::nullopt;
}

}  // namespace history
