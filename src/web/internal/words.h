// SPDX-License-Identifier: MIT
// The words of one language as the page, its charts and its feed write them: each escaped, its
// places filled with markup, days and times in words, the lists' captions.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/history.h"
#include "model/top_list.h"
#include "model/web_words.h"
#include "web/internal/markup.h"
#include "web/site.h"

namespace web::internal {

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
// 0 for Monday to 6 for Sunday.
int WeekdayOf(const Day& day);

// A place's or a total's value as the bulletins show it: time on line in whole hours.
Markup ShownNumber(model::Counter counter, std::int32_t value);

using Places = std::initializer_list<std::pair<std::string_view, Markup>>;

class PageWords {
 public:
  explicit PageWords(const PageLanguage& language);

  // The word, escaped; its places as written.
  Markup operator()(model::Word word) const { return Fill(word, {}); }
  // The word, escaped, each of `places` ("{list}") replaced by its markup.
  Markup Fill(model::Word word, Places places) const;

  Markup MonthName(int month) const;
  Markup Date(const Day& day) const;                  // "Monday 21 December 2026"
  Markup ShortDate(const Day& day) const;             // "21 Dec"
  Markup DateTime(const model::RunTime& time) const;  // "Thursday 24 December 2026, 04:15"
  // "December 2026", "The week of Monday 21 December 2026", "The year 2026"; the id as it is
  // when it names no period.
  Markup PeriodName(const model::PeriodSpan& span) const;

  // A ranked name (code page 865) escaped, or this language's word for a name left off.
  Markup Name(std::string_view cp865) const;

  // The list's caption in this language, else its counter's name.
  Markup Caption(std::string_view list, model::Counter counter) const;
  // The heading of the tables' value column: "Calls", "Hours".
  Markup ValueHeading(model::Counter counter) const;

  const PageLanguage& language() const { return language_; }

 private:
  const PageLanguage& language_;
  std::vector<std::string> weekdays_;
  std::vector<std::string> months_;
};

}  // namespace web::internal
