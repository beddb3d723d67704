// SPDX-License-Identifier: MIT
// What one bulletin shows: the language's ten lines, the stamp, both tables, the Totals and the
// counter the tables rank.
#pragma once

#include <array>
#include <cstddef>

#include "bulletin/report_stamp.h"
#include "model/language_texts.h"
#include "model/top_list.h"
#include "model/top_table.h"
#include "model/totals.h"
#include "textutil/text.h"

namespace bulletin {

// L1 to L10 of a language file (index 0 is L1), each cut to its capacity.
inline constexpr std::size_t kLanguageLines = model::kLanguageLines;
inline constexpr std::size_t kLanguageLineCapacity = model::kLanguageLineCapacity;
using LanguageLine = model::LanguageLine;
using BulletinTexts = model::LanguageTexts;

struct BulletinContent {
  const BulletinTexts& texts;
  const ReportStamp& stamp;
  const model::TopTable& all_time_top;
  const model::TopTable& period_top;
  const model::Totals& totals;
  // What the tables rank: the places and the tables' total row show its figures, time on line
  // in whole hours.
  model::Counter counter = model::Counter::kCalls;
  // A place no one reached shows no figure either. The bulletins of the run and its lists show
  // a 0 there, as they always have; a period's table that has just begun would be a column of
  // zeros.
  bool blank_empty_places = false;
};

}  // namespace bulletin
