// SPDX-License-Identifier: MIT
// The page's two charts, drawn as SVG files that stand alone: the board's calls per night, and
// this month's race of the top five of one list. Each comes with the words that say what it
// shows, for the page's alt text.
#pragma once

#include <string>

#include "model/history.h"
#include "web/site.h"

namespace web {

struct Chart {
  std::string svg;  // a whole SVG file, UTF-8
  std::string alt;  // what it shows, in words, escaped for an attribute
};

// Calls per night over view.nights: each night's ranked count less the night before's.
Chart NightlyTotalsChart(const model::HistoryView& view);

// view.month_race over view.month_nights, in the shown values of the list view.race_list.
Chart MonthRaceChart(const model::HistoryView& view, const SiteTexts& texts);

}  // namespace web
