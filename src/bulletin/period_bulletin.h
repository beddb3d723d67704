// SPDX-License-Identifier: MIT
// A list's bulletin of a week, month or year: the TOP-10 bulletin's layout with the last closed
// period's final table on the left and this period's table so far on the right.
#pragma once

#include "bulletin/bulletin_content.h"
#include "bulletin/report_stamp.h"
#include "model/history.h"
#include "model/language_texts.h"
#include "model/top_list.h"
#include "model/top_table.h"
#include "model/totals.h"
#include "textutil/text.h"

namespace bulletin {

// The Totals that make the bulletin's two columns show two periods' growth. The bulletin shows
// a field's value on the left and the value minus its at_reset twin on the right: so the value
// is the last period's growth, and at_reset the last period's less this period's, which the
// bulletin's subtraction turns back into this period's. Wrapping, as every sum of the Totals.
model::Totals PeriodTotals(const model::Totals& last_growth, const model::Totals& this_growth);

// The language's texts for a list's period bulletin in the language `letter`: the language
// file's lines, then the list's own texts over them, then the period bulletin's own (title L1,
// since_heading L2, value_heading L4, totals_caption L5).
model::LanguageTexts PeriodBulletinTexts(const model::LanguageTexts& language,
                                         const model::TopList& list,
                                         const model::PeriodBulletin& period,
                                         textutil::Text<1> letter);

// Everything one language's period bulletin shows; content() refers into it.
struct PeriodBulletinFigures {
  model::LanguageTexts texts{};
  ReportStamp stamp;  // the run's, with the period's date and time texts
  model::TopTable last_top{};
  model::TopTable this_top{};
  model::Totals totals;  // PeriodTotals of the two periods' growth
  model::Counter counter = model::Counter::kCalls;

  BulletinContent content() const { return {texts, stamp, last_top, this_top, totals, counter}; }
};

// The figures of `list`'s bulletin of `period` in one language, from the history of the run:
// its last closed period of that kind (empty places and no growth while none has closed) and
// the open one, whose first run's day stands where a list shows the reset date. The list's
// tables are found by its bulletin name, without regard to letter case. `texts` are the
// language file's; `stamp` is the run's.
PeriodBulletinFigures MakePeriodBulletin(const model::LanguageTexts& texts,
                                         textutil::Text<1> letter, const ReportStamp& stamp,
                                         const model::TopList& list,
                                         const model::PeriodBulletin& period,
                                         const model::HistoryView& history);

}  // namespace bulletin
