// SPDX-License-Identifier: MIT
// The site's files, one maker each: the page (page.cpp), the feed (feed.cpp) and the icon.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/history.h"
#include "web/charts.h"
#include "web/internal/markup.h"
#include "web/site.h"

namespace web::internal {

// What one language's page shows of its charts: their files and alt texts.
struct PageCharts {
  Chart nightly;
  Chart race;
};

// Language `language`'s page.
std::string PageHtml(const model::HistoryView& view, const SiteTexts& texts, std::size_t language,
                     const PageCharts& charts);

// Language `language`'s Atom feed: an entry for each closed week and month.
std::string FeedXml(const model::HistoryView& view, const SiteTexts& texts, std::size_t language);

// The site's icon.
std::string IconSvg();

// An ANSI bulletin as markup (web/ansi_html.h says how).
Markup AnsiPre(std::string_view cp865);

}  // namespace web::internal
