// SPDX-License-Identifier: MIT
// The web site: the fixture's month as snapshots read by eye, and the rules a snapshot would
// hide among its bytes: movement in arrows and numbers, "since" only for a late first run,
// names escaped, time in hours, a race line broken where its user was not placed.
#include "web/site.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/golden.h"
#include "web/charts.h"
#include "web/site_fixture.h"

namespace {

std::string FileOf(const std::vector<web::SiteFile>& files, std::string_view name) {
  for (const web::SiteFile& file : files) {
    if (file.name == name) return file.bytes;
  }
  ADD_FAILURE() << "no file " << name;
  return "";
}

std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// A view of one list, the calls, with `table` as tonight's all-time table.
model::HistoryView OneTable(const model::RunTable& table) {
  model::HistoryView view;
  view.time = {2026, 12, 24, 4, 15, 0};
  view.tables = {table};
  view.race_list = table.list;
  return view;
}

std::string IndexOf(const model::HistoryView& view) {
  return FileOf(web::RenderSite(view, web::SiteTexts{}), "index.html");
}

TEST(WebSiteTest, TheMonthOfHistoryAsItsSnapshots) {
  const std::vector<web::SiteFile> files =
      web::RenderSite(web_fixture::MonthOfHistory(), web_fixture::MonthTexts());
  // Each language's page, four charts and feed, and the icon.
  ASSERT_EQ(files.size(), 13U);
  for (const web::SiteFile& file : files) {
    EXPECT_TRUE(support::MatchesSnapshot("web_" + file.name, file.bytes));
  }
}

TEST(WebSiteTest, MovementIsShownByArrowAndNumberNotByColourAlone) {
  using Kind = model::Movement::Kind;
  struct Case {
    model::Movement movement;
    const char* cell;
  } const cases[] = {
      {{Kind::kUp, 2},
       "<td class=\"mv up\"><span aria-hidden=\"true\">\u25B2</span><span class=\"vh\">up "
       "</span>2</td>"},
      {{Kind::kDown, 1},
       "<td class=\"mv down\"><span aria-hidden=\"true\">\u25BC</span><span class=\"vh\">down "
       "</span>1</td>"},
      {{Kind::kNew, 0}, "<td class=\"mv\">new</td>"},
      {{Kind::kSame, 0},
       "<td class=\"mv\"><span aria-hidden=\"true\">=</span><span class=\"vh\">same "
       "place</span></td>"},
      {{Kind::kNone, 0}, "<td class=\"n\">7</td><td class=\"mv\"></td></tr>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    model::RunTable table;
    table.list = "BULLET";
    table.places[0] = {"Ann", 7};
    table.movement[0] = c.movement;
    EXPECT_EQ(Count(IndexOf(OneTable(table)), c.cell), 1U);
  }
}

TEST(WebSiteTest, APeriodSaysSinceWhenItsFirstRunIsLaterThanItsStart) {
  struct Case {
    model::PeriodKind kind;
    const char* id;
    model::RunTime first_run;
    const char* since;  // nullptr: none
  } const cases[] = {
      {model::PeriodKind::kWeek, "2026-12-21", {2026, 12, 21, 4, 15, 0}, nullptr},
      {model::PeriodKind::kWeek,
       "2026-12-21",
       {2026, 12, 23, 0, 5, 0},
       "Wednesday 23 December 2026"},
      {model::PeriodKind::kMonth, "2026-12", {2026, 12, 1, 0, 0, 0}, nullptr},
      {model::PeriodKind::kMonth, "2026-12", {2026, 12, 2, 4, 15, 0}, "Wednesday 2 December 2026"},
      {model::PeriodKind::kYear, "2026", {2026, 1, 1, 4, 15, 0}, nullptr},
      {model::PeriodKind::kYear, "2026", {2026, 11, 15, 4, 15, 0}, "Sunday 15 November 2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + (c.since ? c.since : " on time"));
    model::HistoryView view = OneTable(model::RunTable{});
    model::PeriodStandings standings;
    standings.span = {c.kind, c.id, c.first_run, {2026, 12, 24, 4, 15, 0}};
    standings.tables = {model::RunTable{}};
    view.open = {standings};
    const std::string page = IndexOf(view);
    const std::size_t says_since = c.since == nullptr ? 0 : 1;
    EXPECT_EQ(Count(page, "counted since "), says_since);
    EXPECT_EQ(Count(page, ", since "), says_since);  // the table's caption
    if (c.since != nullptr) {
      EXPECT_EQ(Count(page, std::string("counted since ") + c.since), 1U);
    }
  }
}

TEST(WebSiteTest, NamesAreCodePageTextEscapedAsUtf8AndTimeIsInWholeHours) {
  model::RunTable table;
  table.list = "TIMETOP";
  table.counter = model::Counter::kTimeOnLine;
  table.places[0] = {
      "\x8F"
      "se & <\x9B>",
      61337};  // Åse & <ø>
  table.places[1] = {
      "Bell\x07"
      "e \"B\"",
      119};
  const std::string page = IndexOf(OneTable(table));
  EXPECT_EQ(Count(page,
                  "<td class=\"name\">\u00C5se &amp; &lt;\u00F8&gt;</td><td "
                  "class=\"n\">1022</td>"),
            1U);
  EXPECT_EQ(Count(page, "<td class=\"name\">Bell?e &quot;B&quot;</td><td class=\"n\">1</td>"), 1U);
  // No caption given: the counter names the list.
  EXPECT_EQ(Count(page, "<caption>Time on line, all time</caption>"), 1U);
}

TEST(WebSiteTest, ARaceLineBreaksWhereItsUserWasNotInTheTable) {
  model::RunTable table;
  table.list = "BULLET";
  model::HistoryView view = OneTable(table);
  for (std::uint8_t day = 1; day <= 5; ++day) view.month_nights.push_back({2026, 12, day, 4, 0, 0});
  view.month_race = {{"Ann", {1, 2, std::nullopt, 4, 5}}, {"Bo", {std::nullopt, 1, 1, 1, 1}}};
  const std::string svg = web::MonthRaceChart(view, web::PageLanguage{}).svg;
  // Ann's two pieces and Bo's one; each placed night has its point.
  EXPECT_EQ(Count(svg, "<polyline "), 3U);
  EXPECT_EQ(Count(svg, "<circle "), 8U);
  EXPECT_EQ(Count(svg, ">Ann 5</text>"), 1U);
  EXPECT_EQ(Count(svg, ">Bo 1</text>"), 1U);
}

TEST(WebSiteTest, ANightsCallsAreItsSumLessTheNightBeforesAndAFallingSumHasNoBar) {
  model::HistoryView view;
  const std::int32_t sums[] = {100, 110, 105, 125};
  for (std::uint8_t day = 1; day <= 4; ++day) {
    model::NightTotals night;
    night.time = {2026, 12, day, 4, 0, 0};
    night.totals.ranked_count = sums[day - 1];
    view.nights.push_back(night);
  }
  const web::Chart chart = web::NightlyTotalsChart(view, web::PageLanguage{});
  EXPECT_EQ(chart.alt,
            "Bar chart of the calls per night over the last 3 nights, 2 Dec to 4 Dec: 15 a night "
            "on average, most 20 on 4 Dec, tonight 20.");
  // The background and the bars of the 2nd and the 4th.
  EXPECT_EQ(Count(chart.svg, "<rect "), 3U);
}

TEST(WebSiteTest, ABoardWithoutHistoryStillGetsAWholePage) {
  const std::vector<web::SiteFile> files = web::RenderSite(model::HistoryView{}, web::SiteTexts{});
  EXPECT_EQ(Count(FileOf(files, "index.html"), "</html>"), 1U);
  EXPECT_EQ(Count(FileOf(files, "nightly-totals.svg"), "Not enough nights yet"), 1U);
  EXPECT_EQ(Count(FileOf(files, "month-race-narrow.svg"), "No one yet this month"), 1U);
  EXPECT_EQ(Count(FileOf(files, "feed.xml"), "<entry>"), 0U);
}

}  // namespace
