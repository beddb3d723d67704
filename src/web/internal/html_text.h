// SPDX-License-Identifier: MIT
// The page's small texts: escaped names and titles, numbers, days in words, and each list's
// caption, shared by the page and its charts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/history.h"
#include "model/top_list.h"
#include "web/site.h"

namespace web::internal {

// UTF-8 text escaped for HTML and SVG (text and attribute values alike). A text that is no
// well-formed UTF-8 is taken as code page 865, so it still shows; a control character shows as
// "?", as the bulletins show it.
std::string EscapeUtf8(std::string_view utf8);

// A name as the tables hold it, code page 865, as escaped UTF-8.
std::string EscapeName(std::string_view cp865);

// A place's or a total's value as the bulletins show it: time on line in whole hours.
std::string ShownNumber(model::Counter counter, std::int32_t value);

// The list's caption from the driver's texts, or its counter's name ("Calls", "Time on line").
struct ListWords {
  std::string caption;        // UTF-8, not escaped
  std::string value_heading;  // the tables' value column: "Calls", "Hours"
};
ListWords WordsOf(const SiteTexts& texts, std::string_view list, model::Counter counter);

// A day's numbers, as the history writes a period's id or a run's moment.
struct Day {
  int year = 1980;
  int month = 1;
  int day = 1;
  auto operator<=>(const Day&) const = default;
};
Day DayOf(const model::RunTime& time);
// "2026-12-21", "2026-12" or "2026": the first day of the period the id names; false when the
// id is none of these.
bool ParsePeriodStart(std::string_view id, Day& start);

const char* MonthName(int month);                   // "December"
std::string DayWords(const Day& day);               // "Monday 21 December 2026"
std::string ShortDay(const Day& day);               // "21 Dec"
std::string TimeWords(const model::RunTime& time);  // "Thursday 24 December 2026, 04:15"

}  // namespace web::internal
