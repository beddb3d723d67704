// SPDX-License-Identifier: MIT
// The page's small texts: escaping, numbers, days in words, captions.
#include "web/internal/html_text.h"

#include <array>

#include "textutil/cp865.h"

namespace web::internal {
namespace {

// Turns names, counts and dates into the English strings shown to a reader. Both escaping
// functions end in the one switch here, and text that is not valid UTF-8 passes from EscapeUtf8 to
// EscapeName as a whole. Dates travel as a Day, taken from a run's moment or parsed from a
// period's id, and the longer wordings are built from the shorter ones, with the weekday computed
// from a day count. The functions share no state and may be called in any order.
void AppendEscaped(std::string& out, char c) {
  switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: {
      const auto byte = static_cast<unsigned char>(c);
      // A control character is no text in HTML; the bulletins show it as "?" too.
      out.push_back(byte < 0x20 || byte == 0x7F ? '?' : c);
    }
  }
}

std::string TwoDigits(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

// Days since 1 January 1970 of a day of the proleptic Gregorian calendar.
long DaysFromCivil(int year, int month, int day) {
  // The year is counted from March, so a leap day falls at its end and shifts no later month. 1
  // January 1970 becomes year 1969, day 306: era 4, day 135080 of the era, and 584388 + 135080 -
  // 719468 = 0.
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int year_of_era = y - era * 400;
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return static_cast<long>(era) * 146097 + day_of_era - 719468;
}

const char* WeekdayName(const Day& day) {
  static constexpr std::array<const char*, 7> kNames = {"Thursday", "Friday",  "Saturday", "Sunday",
                                                        "Monday",   "Tuesday", "Wednesday"};
  const long days = DaysFromCivil(day.year, day.month, day.day);
  // The remainder of a negative count is negative, so 7 is added and the remainder taken again:
  // day -1 gives 6, Wednesday.
  const long index = ((days % 7) + 7) % 7;  // 1 January 1970 was a Thursday
  return kNames[static_cast<std::size_t>(index)];
}

// Takes ASCII digits only, with no sign or space. Its callers pass at most four characters, so the
// value cannot overflow; after a false it may hold the digits read so far.
bool ParseDigits(std::string_view text, int& value) {
  value = 0;
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::string EscapeUtf8(std::string_view utf8) {
  // Utf8ToCp865 answers nullopt exactly when the text is no well-formed UTF-8.
  if (!textutil::Utf8ToCp865(utf8)) return EscapeName(utf8);
  std::string out;
  out.reserve(utf8.size());
  // The bytes of a multi-byte character are all 0x80 or more, so they match no case of the switch
  // and go through unchanged.
  for (const char c : utf8) AppendEscaped(out, c);
  return out;
}

std::string EscapeName(std::string_view cp865) {
  std::string out;
  out.reserve(cp865.size());
  for (const char c : cp865) {
    if (static_cast<unsigned char>(c) < 0x80) {
      AppendEscaped(out, c);
    } else {
      out += textutil::Cp865ToUtf8(std::string_view(&c, 1));
    }
  }
  return out;
}

std::string ShownNumber(model::Counter counter, std::int32_t value) {
  return std::to_string(model::ShownValue(counter, value));
}

ListWords WordsOf(const SiteTexts& texts, std::string_view list, model::Counter counter) {
  ListWords words;
  switch (counter) {
    case model::Counter::kMessages: words = {"Messages", "Messages"}; break;
    case model::Counter::kUploads: words = {"Uploads", "Uploads"}; break;
    case model::Counter::kDownloads: words = {"Downloads", "Downloads"}; break;
    case model::Counter::kTimeOnLine: words = {"Time on line", "Hours"}; break;
    case model::Counter::kCalls: words = {"Calls", "Calls"}; break;
  }
  for (const ListCaption& caption : texts.captions) {
    // A caption from the texts replaces only the caption; the value heading stays the counter's.
    // An empty one is passed over, and of several for the same list the last wins.
    if (caption.list == list && !caption.caption.empty()) words.caption = caption.caption;
  }
  return words;
}

Day DayOf(const model::RunTime& time) { return {time.year, time.month, time.day}; }

bool ParsePeriodStart(std::string_view id, Day& start) {
  // Resetting first gives the parts a shorter id leaves out their defaults: "2026-12" yields 1
  // December 2026 and "2026" yields 1 January.
  start = Day{};
  if (id.size() != 4 && id.size() != 7 && id.size() != 10) return false;
  if (!ParseDigits(id.substr(0, 4), start.year)) return false;
  if (id.size() >= 7 && (id[4] != '-' || !ParseDigits(id.substr(5, 2), start.month))) return false;
  if (id.size() == 10 && (id[7] != '-' || !ParseDigits(id.substr(8, 2), start.day))) return false;
  return start.month >= 1 && start.month <= 12 && start.day >= 1 && start.day <= 31;
}

const char* MonthName(int month) {
  static constexpr std::array<const char*, 12> kNames = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  return month >= 1 && month <= 12 ? kNames[static_cast<std::size_t>(month - 1)] : "?";
}

std::string DayWords(const Day& day) {
  std::string out = WeekdayName(day);
  out += ' ';
  out += std::to_string(day.day);
  out += ' ';
  out += MonthName(day.month);
  out += ' ';
  out += std::to_string(day.year);
  return out;
}

std::string ShortDay(const Day& day) {
  std::string out = std::to_string(day.day);
  out += ' ';
  // Cutting at three is right because the names are plain ASCII, and a "?" for a month out of
  // range is simply kept.
  out += std::string_view(MonthName(day.month)).substr(0, 3);
  return out;
}

std::string TimeWords(const model::RunTime& time) {
  std::string out = DayWords(DayOf(time));
  out += ", ";
  out += TwoDigits(time.hour);
  out += ':';
  out += TwoDigits(time.minute);
  return out;
}

}  // namespace web::internal
