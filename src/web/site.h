// SPDX-License-Identifier: MIT
// The board's static web site made from the history's view: index.html and its two charts, as
// bytes. The driver writes each file whole into the web folder; nothing here touches a file.
#pragma once

#include <string>
#include <vector>

#include "model/history.h"

namespace web {

// One file of the site: its name inside the web folder, and its bytes.
struct SiteFile {
  std::string name;
  std::string bytes;
};

// A list's caption on the page, by the list's bulletin key (model::RunTable::list).
struct ListCaption {
  std::string list;
  std::string caption;  // UTF-8
};

// The texts the page shows that the view does not hold.
struct SiteTexts {
  std::string title;                  // UTF-8: the page's title and heading
  std::vector<ListCaption> captions;  // a list without one is named after its counter
  model::RunTime made;                // when the page was made, the board's clock
};

// The names of the files RenderSite makes, in the order it gives them.
inline constexpr const char* kIndexFile = "index.html";
inline constexpr const char* kNightlyTotalsFile = "nightly-totals.svg";
inline constexpr const char* kMonthRaceFile = "month-race.svg";

// index.html, nightly-totals.svg and month-race.svg. The same view and texts always give the
// same bytes.
std::vector<SiteFile> RenderSite(const model::HistoryView& view, const SiteTexts& texts);

}  // namespace web
