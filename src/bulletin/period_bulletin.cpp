// SPDX-License-Identifier: MIT
// The figures of a period bulletin, gathered from the history for the TOP-10 bulletin's plan.
#include "bulletin/period_bulletin.h"

#include <string>
#include <string_view>
#include <vector>

#include "dates/calendar_date.h"
#include "dates/date_text.h"

namespace bulletin {
namespace {

// The result points into the caller's vector, so it holds only while that vector is left
// unchanged. The first entry of the kind wins; null means the history has no such period.
const model::PeriodStandings* Find(const std::vector<model::PeriodStandings>& standings,
                                   model::PeriodKind kind) {
  for (const model::PeriodStandings& period : standings) {
    if (period.span.kind == kind) return &period;
  }
  return nullptr;
}

// The list's table of a period; no table is one with empty places.
model::TopTable TableOf(const model::PeriodStandings* standings, const std::string& list) {
  if (standings == nullptr) return {};
  for (const model::RunTable& table : standings->tables) {
    // The comparison is exact, so callers pass the list's key, not its bulletin name.
    if (table.list == list) return table.places;
  }
  return {};
}

// Replaces only the texts an entry sets, so whatever an earlier layer wrote shows through the
// rest. Index k - 1 holds line Lk; L3 and L6 to L10 are never touched here. The loop runs on after
// a match, so of two entries for one letter the later wins, text by text.
void Overlay(model::LanguageTexts& texts, const std::vector<model::ListTexts>& own,
             textutil::Text<1> letter) {
  for (const model::ListTexts& language : own) {
    if (language.letter != letter) continue;
    if (language.title) texts[0].Assign(*language.title);
    if (language.since_heading) texts[1].Assign(*language.since_heading);
    if (language.value_heading) texts[3].Assign(*language.value_heading);
    if (language.totals_caption) texts[4].Assign(*language.totals_caption);
  }
}

}  // namespace

model::Totals PeriodTotals(const model::Totals& last_growth, const model::Totals& this_growth) {
  using model::WrappingSub;
  const model::Totals& l = last_growth;
  const model::Totals& t = this_growth;
  // With 120 calls last period and 45 in this one, the value is 120 and at_reset 75, and the
  // bulletin shows 120 and 120 - 75 = 45. A busier current period works too: 10 and 45 give
  // at_reset -35, and 10 - (-35) = 45.
  return {.counter_a = l.counter_a,
          .counter_a_at_reset = WrappingSub(l.counter_a, t.counter_a),
          .ranked_count = l.ranked_count,
          .ranked_count_at_reset = WrappingSub(l.ranked_count, t.ranked_count),
          .online_minutes = l.online_minutes,
          .online_minutes_at_reset = WrappingSub(l.online_minutes, t.online_minutes),
          .counter_c = l.counter_c,
          .counter_c_at_reset = WrappingSub(l.counter_c, t.counter_c),
          .counter_b = l.counter_b,
          .counter_b_at_reset = WrappingSub(l.counter_b, t.counter_b)};
}

model::LanguageTexts PeriodBulletinTexts(const model::LanguageTexts& language,
                                         const model::TopList& list,
                                         const model::PeriodBulletin& period,
                                         textutil::Text<1> letter) {
  model::LanguageTexts texts = language;
  // The order sets the precedence: the period's own texts must come last to win over the list's.
  Overlay(texts, list.texts, letter);
  Overlay(texts, period.texts, letter);
  return texts;
}

PeriodBulletinFigures MakePeriodBulletin(const model::LanguageTexts& texts,
                                         textutil::Text<1> letter, const ReportStamp& stamp,
                                         const model::TopList& list,
                                         const model::PeriodBulletin& period,
                                         const model::HistoryView& history) {
  const model::PeriodStandings* last = Find(history.last_closed, period.kind);
  const model::PeriodStandings* open = Find(history.open, period.kind);
  const model::Totals none{};
  // Binds to the history's figures or to `none`, so the steps below need no null check for growth.
  const model::Totals& last_growth = last != nullptr ? last->growth : none;
  const model::Totals& this_growth = open != nullptr ? open->growth : none;

  PeriodBulletinFigures figures;
  figures.texts = PeriodBulletinTexts(texts, list, period, letter);
  // The run's date and time stay as copied; the reset date and both online times are replaced
  // below.
  figures.stamp = stamp;
  if (open != nullptr) {
    const dates::CalendarDate first{.year = open->span.first_run.year,
                                    .month = open->span.first_run.month,
                                    .day = open->span.first_run.day};
    figures.stamp.reset_date_text = dates::FormatDate(first, dates::DateLayout::kDdMmYy);
    figures.stamp.reset_date = first;
  } else {
    // Text and optional change together, so both say there is no date.
    figures.stamp.reset_date_text = dates::SerialToDateText(0, dates::DateLayout::kDdMmYy);
    figures.stamp.reset_date = std::nullopt;
  }
  // The online-time row is drawn from these texts, not from the Totals, so both must be set: 135
  // minutes reads "2 t 15 min".
  figures.stamp.total_time_text = TimeText(last_growth.online_minutes);
  figures.stamp.period_time_text = TimeText(this_growth.online_minutes);
  figures.last_top = TableOf(last, list.key);
  figures.this_top = TableOf(open, list.key);
  figures.totals = PeriodTotals(last_growth, this_growth);
  // Picks which pair of Totals fields the row under the tables shows.
  figures.counter = list.counter;
  return figures;
}

}  // namespace bulletin
