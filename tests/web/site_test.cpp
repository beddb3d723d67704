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
#include "web/public_names.h"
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
  EXPECT_EQ(Count(page, "<caption>Time on line: All time</caption>"), 1U);
}

TEST(WebSiteTest, ARaceLineBreaksWhereItsUserWasNotInTheTable) {
  model::RunTable table;
  table.list = "BULLET";
  model::HistoryView view = OneTable(table);
  for (std::uint8_t day = 1; day <= 5; ++day) view.month_nights.push_back({2026, 12, day, 4, 0, 0});
  view.month_race = {{"Ann", {1, 2, std::nullopt, 4, 5}}, {"Bo", {std::nullopt, 1, 1, 1, 1}}};
  const std::string svg = web::MonthRaceChart(view, web::PageLanguage{}).svg;
  // Ann's two pieces and Bo's one; each placed night has its point, and each line its mark
  // in the legend.
  EXPECT_EQ(Count(svg, "<polyline "), 3U);
  EXPECT_EQ(Count(svg, "<circle "), 8U + 2U);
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
            "on average, most 20 on 4 Dec. Tonight 20.");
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

// Every file the site is made of, joined, for a search through all of them.
std::string AllFiles(const std::vector<web::SiteFile>& files) {
  std::string all;
  for (const web::SiteFile& file : files) all += file.bytes;
  return all;
}

TEST(WebSiteTest, EachLanguageHasItsPageChartsAndFeedAndThePagesLinkEachOther) {
  const web::SiteTexts texts = web_fixture::MonthTexts();
  const std::vector<web::SiteFile> files = web::RenderSite(web_fixture::MonthOfHistory(), texts);
  struct Case {
    const char* page;
    const char* lang;
    const char* other;  // the link to the other language
    const char* feed;
    const char* words;  // a word of the page's own
  } const cases[] = {
      {"index.html", "<html lang=\"en\">",
       "<a href=\"index.n.html\" hreflang=\"nb\" lang=\"nb\">Norsk</a>",
       "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"feed.xml\"",
       "The TOP lists after the run of Thursday 24 December 2026, 04:15."},
      {"index.n.html", "<html lang=\"nb\">",
       "<a href=\"index.html\" hreflang=\"en\" lang=\"en\">English</a>",
       "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"feed.n.xml\"",
       "Topplistene etter kjøringen torsdag 24. desember 2026 kl. 04.15."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const std::string page = FileOf(files, c.page);
    EXPECT_EQ(Count(page, c.lang), 1U);
    EXPECT_EQ(Count(page, c.other), 1U);
    EXPECT_EQ(Count(page, c.feed), 1U);
    EXPECT_EQ(Count(page, c.words), 1U);
    // Both languages in the head, for a search engine.
    EXPECT_EQ(Count(page, "<link rel=\"alternate\" hreflang=\"en\" href=\"index.html\">"), 1U);
    EXPECT_EQ(Count(page, "<link rel=\"alternate\" hreflang=\"nb\" href=\"index.n.html\">"), 1U);
    EXPECT_EQ(Count(page, "<link rel=\"icon\" href=\"favicon.svg\" type=\"image/svg+xml\">"), 1U);
    EXPECT_EQ(Count(page, "<a href=\"figures.json\" type=\"application/json\">"), 1U);
    EXPECT_EQ(Count(page, "<script"), 0U);
  }
  EXPECT_EQ(Count(FileOf(files, "index.n.html"), "src=\"nightly-totals.n.svg\""), 1U);
  EXPECT_EQ(Count(FileOf(files, "index.n.html"), "srcset=\"month-race-narrow.n.svg\""), 1U);
  EXPECT_EQ(Count(FileOf(files, "nightly-totals.n.svg"), "Anrop per natt"), 3U);
  EXPECT_EQ(Count(FileOf(files, "feed.n.xml"), "xml:lang=\"nb\""), 1U);
  // A letter that is no ASCII letter or digit is written by its code.
  web::SiteTexts odd = texts;
  odd.languages[1].letter = "\x92";  // Æ
  EXPECT_EQ(web::FilesOf(odd, 1).page, "index.x92.html");
  EXPECT_EQ(web::FilesOf(odd, 0).page, "index.html");
}

// A SysOp's word is text, never markup: each is escaped wherever the page, a chart or the feed
// writes it, and a name too.
TEST(WebSiteTest, WordsAndTitlesWithMarkupAreEscapedInEveryFile) {
  web::SiteTexts texts = web_fixture::MonthTexts();
  texts.title = "<script>alert(1)</script>";
  web::PageLanguage& english = texts.languages[0];
  english.words.Set(model::Word::kAllTime, "<b onclick=\"x\">All</b>");
  english.words.Set(model::Word::kNightlyAxis, "]]><tspan>");
  english.words.Set(model::Word::kRaceCaption, "{list} & <i>co</i>");
  english.words.Set(model::Word::kWinner, "{list}: <img src=x> {name}");
  english.words.Set(model::Word::kPrivacy, "Ask 'the' SysOp\" >");
  english.captions[0].caption = "Calls <!-- -->";
  const std::string all = AllFiles(web::RenderSite(web_fixture::MonthOfHistory(), texts));
  for (const char* raw : {"<script", "<b ", "<tspan", "<i>", "<img src=x", "<!--", "' SysOp\" >"}) {
    EXPECT_EQ(Count(all, raw), 0U) << raw;
  }
  for (const char* escaped :
       {"&lt;script&gt;alert(1)&lt;/script&gt;", "&lt;b onclick=&quot;x&quot;&gt;All&lt;/b&gt;",
        "]]&gt;&lt;tspan&gt;", "&amp; &lt;i&gt;co&lt;/i&gt;", "&lt;img src=x&gt;",
        "Ask &#39;the&#39; SysOp&quot; &gt;", "Calls &lt;!-- --&gt;"}) {
    EXPECT_GT(Count(all, escaped), 0U) << escaped;
  }
}

TEST(WebSiteTest, ANameIsLeftOffOrShortenedAsThePublicMaySeeIt) {
  const auto private_name = [](std::string_view name) {
    return name == "Bj\x9Brn Lie" || name == "Ola Nordmann" || name == "Maria Elisabeth Kris";
  };
  struct Case {
    const char* name;
    bool short_names;
    const char* shown;
  } const cases[] = {
      {"Bj\x9Brn Lie", false, "\x1F"},
      {"Bj\x9Brn Lie", true, "\x1F"},
      {"Ola Nordmann (SysOp)", false, "\x1F"},  // the SysOp's mark is not his name
      {"Kari Nord", false, "Kari Nord"},
      {"Kari Nord", true, "Kari N."},
      {"\x8F"
       "se \x9D"
       "deg\x86rd",
       true,
       "\x8F"
       "se \x9D."},
      {"Anne Marie Berg", true, "Anne Marie B."},
      {"Cher", true, "Cher"},
      {"Per Hansen (SysOp)", true, "Per H. (SysOp)"},
      // A SysOp's name cut at 30 lost part of its mark.
      {"Maria Elisabeth Kris (SysOp)", false, "\x1F"},
      {"Maria Elisabeth Kristiann (Sys", false, "Maria Elisabeth Kristiann (Sys"},
      {"Maria Elisabeth Kristiann (Sys", true, "Maria Elisabeth K. (Sys"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.short_names ? ", short" : ""));
    const web::PublicNames names{private_name, c.short_names};
    EXPECT_EQ(names.Shown(c.name).str(), c.shown);
  }
}

// A caller who asked to be left off is in no file of the site, in either language, nor in
// the bulletins the page shows (which the driver makes with the names the page may show).
TEST(WebSiteTest, ANameLeftOffIsInNoFileOfTheSite) {
  model::HistoryView view = web_fixture::MonthOfHistory();
  const web::PublicNames names{
      [](std::string_view name) { return name == "Bj\x9Brn Lie" || name == "Tom & <Jerry>"; },
      false};
  names.Apply(view);
  web::SiteTexts texts = web_fixture::MonthTexts();
  for (web::PageLanguage& language : texts.languages) language.bulletins.clear();
  const std::vector<web::SiteFile> files = web::RenderSite(view, texts);
  const std::string all = AllFiles(files);
  for (const char* name : {"Bj\u00F8rn", "Bj\x9Brn", "Jerry"})
    EXPECT_EQ(Count(all, name), 0U) << name;
  EXPECT_GT(Count(FileOf(files, "index.html"), ">(name left off)</td>"), 3U);
  EXPECT_GT(Count(FileOf(files, "index.n.html"), ">(navn tatt bort)</td>"), 3U);
  EXPECT_GT(Count(FileOf(files, "month-race.svg"), "(name left off) 183"), 0U);
  EXPECT_GT(Count(FileOf(files, "feed.xml"), "Calls: (name left off), 77"), 0U);
  // The page says that a name can be left off.
  EXPECT_EQ(Count(FileOf(files, "index.html"), "Ask the SysOp"), 1U);
}

// A winner is new where the period before had another number one: the same user by the
// history's identity where it knows both, else by the name.
TEST(WebSiteTest, TheFeedMarksANewNumberOneByIdentityElseByName) {
  struct Case {
    const char* label;
    std::int64_t user_now;
    const char* name_now;
    std::int64_t user_before;
    const char* name_before;
    bool new_number_one;
  } const cases[] = {
      {"same user, same name", 7, "Ann", 7, "Ann", false},
      {"same user, renamed", 7, "Ann B", 7, "Ann", false},
      {"another user of the same name", 8, "Ann", 7, "Ann", true},
      {"unknown identity, same name", 0, "Ann", 7, "Ann", false},
      {"unknown identity, another name", 7, "Bo", 0, "Ann", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    model::HistoryView view;
    view.time = {2026, 12, 24, 4, 15, 0};
    const auto week = [](const char* id, std::int64_t user, const char* name) {
      model::PeriodStandings standings;
      standings.span = {
          model::PeriodKind::kWeek, id, {2026, 12, 14, 4, 15, 0}, {2026, 12, 20, 4, 15, 0}};
      model::RunTable table;
      table.list = "BULLET";
      table.kind = model::TableKind::kWeek;
      table.places[0] = {name, 9};
      table.users[0] = user;
      standings.tables = {table};
      return standings;
    };
    view.closed = {week("2026-12-14", c.user_now, c.name_now),
                   week("2026-12-07", c.user_before, c.name_before)};
    const std::string feed = FileOf(web::RenderSite(view, web::SiteTexts{}), "feed.xml");
    EXPECT_EQ(Count(feed, "<entry>"), 2U);
    EXPECT_EQ(Count(feed, "(new number one)"), c.new_number_one ? 1U : 0U);
  }
}

// At 360 pixels the page shows the narrow drawings, 320 wide: their text at 12 units or more
// is at least 12 CSS pixels there. A name too long for its row is squeezed into it, never cut.
TEST(WebSiteTest, TheNarrowChartsTextIsLargeEnoughAndTheLegendsRowsNeverMeet) {
  model::HistoryView view = web_fixture::MonthOfHistory();
  view.month_race[0].name = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
  for (const web::ChartWidth width : {web::ChartWidth::kNarrow, web::ChartWidth::kWide}) {
    SCOPED_TRACE(width == web::ChartWidth::kNarrow ? "narrow" : "wide");
    for (const std::string& svg : {web::NightlyTotalsChart(view, web::PageLanguage{}, width).svg,
                                   web::MonthRaceChart(view, web::PageLanguage{}, width).svg}) {
      std::vector<double> sizes;
      for (std::size_t at = svg.find("font-size=\""); at != std::string::npos;
           at = svg.find("font-size=\"", at + 1)) {
        sizes.push_back(std::stod(svg.substr(at + 11)));
      }
      ASSERT_FALSE(sizes.empty());
      for (const double size : sizes) EXPECT_GE(size, width == web::ChartWidth::kNarrow ? 12 : 15);
    }
    const std::string race = web::MonthRaceChart(view, web::PageLanguage{}, width).svg;
    // Squeezed where the row is too short for it: on a phone.
    EXPECT_EQ(Count(race, "textLength="), width == web::ChartWidth::kNarrow ? 1U : 0U);
    // Five rows of the legend, each under the one before by more than a line of text.
    std::vector<double> rows;
    for (std::size_t at =
             race.find("<text x=\"" + std::string(width == web::ChartWidth::kNarrow ? "54" : "66") +
                       "\" y=\"");
         at != std::string::npos;
         at =
             race.find("<text x=\"" + std::string(width == web::ChartWidth::kNarrow ? "54" : "66") +
                           "\" y=\"",
                       at + 1)) {
      rows.push_back(std::stod(race.substr(race.find("y=\"", at) + 3)));
    }
    ASSERT_EQ(rows.size(), 5U);
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i] - rows[i - 1], 18.0);
    EXPECT_LE(rows.back() + 4, web::MonthRaceSize(width).height);
  }
}

}  // namespace
