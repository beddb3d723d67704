// SPDX-License-Identifier: MIT
// The words of one language, filled in and escaped.
#include "web/internal/words.h"

#include <array>
#include <cstddef>

#include "web/public_names.h"

namespace web::internal {
namespace {

using model::Word;

// Fills one language's wordings with names, numbers and dates and returns them as Markup. A
// PageWords splits the language's weekday and month lists once, when it is made; after that its
// const methods pick a wording and hand it to Fill, which replaces the places in braces. The
// larger wordings nest the smaller: a moment holds a date, and a date holds a weekday and a month.
// Program words and settings are escaped as they enter, and finished pieces go in as they are.
std::string TwoDigits(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

// Days since 1 January 1970 of a day of the proleptic Gregorian calendar.
long DaysFromCivil(int year, int month, int day) {
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int year_of_era = y - era * 400;
  // With March as month 0, this formula gives the days before each month: 0 for March, 31 for
  // April, 275 for December. For 21 December 2026 the day of the year is 295, the day of the era
  // 9791, and the result 730485 + 9791 - 719468 = 20808.
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return static_cast<long>(era) * 146097 + day_of_era - 719468;
}

bool ParseDigits(std::string_view text, int& value) {
  value = 0;
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Splits at spaces only. Runs of spaces count as one, and an empty or blank text gives no words.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

// The first three characters of a UTF-8 word.
std::string FirstThree(std::string_view word) {
  std::size_t end = 0;
  for (int characters = 0; end < word.size() && characters < 3; ++characters) {
    // One step takes the first byte and then its continuation bytes, those of the form 10xxxxxx,
    // so no character is cut in two: "März" gives "Mär", four bytes. A shorter word is returned
    // whole.
    ++end;
    while (end < word.size() && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80) ++end;
  }
  return std::string(word.substr(0, end));
}

}  // namespace

Day DayOf(const model::RunTime& time) { return {time.year, time.month, time.day}; }

bool ParsePeriodStart(std::string_view id, Day& start) {
  // The parts a shorter id leaves out keep the defaults of Day, and the range check at the end
  // covers those too.
  start = Day{};
  if (id.size() != 4 && id.size() != 7 && id.size() != 10) return false;
  if (!ParseDigits(id.substr(0, 4), start.year)) return false;
  if (id.size() >= 7 && (id[4] != '-' || !ParseDigits(id.substr(5, 2), start.month))) return false;
  if (id.size() == 10 && (id[7] != '-' || !ParseDigits(id.substr(8, 2), start.day))) return false;
  return start.month >= 1 && start.month <= 12 && start.day >= 1 && start.day <= 31;
}

int WeekdayOf(const Day& day) {
  const long days = DaysFromCivil(day.year, day.month, day.day);
  // Monday is 0 and Sunday 6, so the language's weekday list must start with Monday. Day 0 gives
  // 3, Thursday; 20808, which is 21 December 2026, gives 0. The second remainder keeps days before
  // 1970 in range.
  return static_cast<int>((((days + 3) % 7) + 7) % 7);  // 1 January 1970 was a Thursday
}

Markup ShownNumber(model::Counter counter, std::int32_t value) {
  return Markup::Number(model::ShownValue(counter, value));
}

PageWords::PageWords(const PageLanguage& language)
    : language_(language),
      weekdays_(Words(language.words[Word::kWeekdays])),
      months_(Words(language.words[Word::kMonths])) {
  // The settings hold seven and twelve; anything short shows as "?" rather than fail.
  weekdays_.resize(7, "?");
  // Resizing also drops words beyond the twelfth, as it does beyond the seventh weekday, so the
  // indexes 0 to 11 and 0 to 6 are valid whatever the settings hold.
  months_.resize(12, "?");
}

// Goes through the wording once, from left to right. In "Won by {name}!" the brace opens at 7 and
// closes at 12; "Won by " is escaped, the name added, and the scan goes on at 13. Text that was
// filled in is not scanned, so a user's name with braces in it stays as it is.
Markup PageWords::Fill(Word word, Places places) const {
  const std::string& text = language_.words[word];
  Markup out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('}', open);
    // A brace that is never closed ends the search, and the rest of the wording is added as plain
    // text after the loop.
    if (close == std::string::npos) break;
    const std::string_view place(text.data() + open, close - open + 1);
    const Markup* filled = nullptr;
    for (const auto& [name, markup] : places) {
      if (name == place) filled = &markup;
    }
    if (filled == nullptr) {
      // A place the caller does not offer stays visible, braces included, together with the text
      // before it.
      out.AppendEscaped(std::string_view(text).substr(at, close + 1 - at));
    } else {
      out.AppendEscaped(std::string_view(text).substr(at, open - at));
      out += *filled;
    }
    at = close + 1;
  }
  out.AppendEscaped(std::string_view(text).substr(at));
  return out;
}

Markup PageWords::MonthName(int month) const {
  return Markup::Escape(month >= 1 && month <= 12 ? months_[static_cast<std::size_t>(month - 1)]
                                                  : "?");
}

// All four parts are offered; the language's wording decides their order and may leave some out.
Markup PageWords::Date(const Day& day) const {
  return Fill(Word::kDate,
              {{"{weekday}", Markup::Escape(weekdays_[static_cast<std::size_t>(WeekdayOf(day))])},
               {"{day}", Markup::Number(day.day)},
               {"{month}", MonthName(day.month)},
               {"{year}", Markup::Number(day.year)}});
}

Markup PageWords::ShortDate(const Day& day) const {
  // The "?" makes the whole conditional a temporary std::string, which the reference keeps alive
  // to the end of the method.
  const std::string& month =
      day.month >= 1 && day.month <= 12 ? months_[static_cast<std::size_t>(day.month - 1)] : "?";
  return Fill(Word::kShortDate, {{"{day}", Markup::Number(day.day)},
                                 {"{mon}", Markup::Escape(FirstThree(month))},
                                 {"{month}", Markup::Escape(month)}});
}

Markup PageWords::DateTime(const model::RunTime& time) const {
  return Fill(Word::kDateTime, {{"{date}", Date(DayOf(time))},
                                {"{hour}", Markup::Escape(TwoDigits(time.hour))},
                                {"{minute}", Markup::Escape(TwoDigits(time.minute))}});
}

Markup PageWords::PeriodName(const model::PeriodSpan& span) const {
  Day start;
  // An id that cannot be read as a date is shown as it stands, escaped.
  if (!ParsePeriodStart(span.id, start)) return Markup::Escape(span.id);
  switch (span.kind) {
    case model::PeriodKind::kWeek: return Fill(Word::kWeekPeriod, {{"{date}", Date(start)}});
    case model::PeriodKind::kMonth:
      return Fill(Word::kMonthPeriod,
                  {{"{month}", MonthName(start.month)}, {"{year}", Markup::Number(start.year)}});
    // Leaving the switch for the year's wording also gives the method a return value for every
    // path.
    case model::PeriodKind::kYear: break;
  }
  return Fill(Word::kYearPeriod, {{"{year}", Markup::Number(start.year)}});
}

Markup PageWords::Name(std::string_view cp865) const {
  // The comparison is made on the raw name, before escaping, and a match shows the language's own
  // phrase in place of the stored text.
  if (cp865 == kLeftOffName) return (*this)(Word::kNameLeftOff);
  return Markup::EscapeName(cp865);
}

Markup PageWords::Caption(std::string_view list, model::Counter counter) const {
  for (const ListCaption& caption : language_.captions) {
    // The first caption for the list that is not empty wins; otherwise the counter's own word
    // serves.
    if (caption.list == list && !caption.caption.empty()) return Markup::Escape(caption.caption);
  }
  switch (counter) {
    case model::Counter::kMessages: return (*this)(Word::kMessages);
    case model::Counter::kUploads: return (*this)(Word::kUploads);
    case model::Counter::kDownloads: return (*this)(Word::kDownloads);
    case model::Counter::kTimeOnLine: return (*this)(Word::kTimeOnLine);
    case model::Counter::kCalls: break;
  }
  return (*this)(Word::kCalls);
}

Markup PageWords::ValueHeading(model::Counter counter) const {
  switch (counter) {
    case model::Counter::kMessages: return (*this)(Word::kMessages);
    case model::Counter::kUploads: return (*this)(Word::kUploads);
    case model::Counter::kDownloads: return (*this)(Word::kDownloads);
    // Time on line is the one counter headed by its unit rather than its name; captions set for a
    // list do not reach this heading.
    case model::Counter::kTimeOnLine: return (*this)(Word::kHours);
    case model::Counter::kCalls: break;
  }
  return (*this)(Word::kCalls);
}

}  // namespace web::internal
