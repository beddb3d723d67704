// SPDX-License-Identifier: MIT
// The page's two charts, drawn as SVG files that stand alone: the board's calls per night, and
// this month's race of the top five of one list. Each comes in two widths, the narrow one for
// a phone, with text as large there as the wide one's on a desk, and in light and dark colours
// as the viewer prefers. Each comes with the words that say what it shows, for the alt text.
#pragma once

#include <string>

#include "model/history.h"
#include "web/site.h"

namespace web {

struct Chart {
  std::string svg;  // a whole SVG file, UTF-8
  std::string alt;  // what it shows, in words, escaped for an attribute
};

enum class ChartWidth { kWide, kNarrow };

// The drawings' sizes, for the page's <img> and <source>.
struct ChartSize {
  int width;
  int height;
};
ChartSize NightlyTotalsSize(ChartWidth width);
ChartSize MonthRaceSize(ChartWidth width);

// Calls per night over view.nights: each night's ranked count less the night before's.
Chart NightlyTotalsChart(const model::HistoryView& view, const PageLanguage& language,
                         ChartWidth width = ChartWidth::kWide);

// view.month_race over view.month_nights, in the shown values of the list view.race_list, with
// a legend under the plot: a row for each line, so that no two labels can meet.
Chart MonthRaceChart(const model::HistoryView& view, const PageLanguage& language,
                     ChartWidth width = ChartWidth::kWide);

}  // namespace web
