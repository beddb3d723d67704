// SPDX-License-Identifier: MIT
// A language's page: its lists folded one under the other, each with tonight's tables, the
// period tables and the night's bulletins as callers see them; the charts; the hall of fame;
// links to the other languages, the feed and the figures. Plain HTML with its style sheet
// inside, no scripts, so the page needs nothing but its own folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/top_list.h"
#include "model/totals.h"
#include "web/ansi_html.h"
#include "web/internal/markup.h"
#include "web/internal/outputs.h"
#include "web/internal/words.h"

namespace web::internal {
namespace {

using model::Word;

// Narrow screens get one table under the other, a wide one as many side by side as fit; dark
// colours where the viewer prefers them; on paper every list unfolded, no table or chart
// split across pages, and neither the links nor the bulletins.
constexpr VerbatimLiteral kStyle = R"(:root { color-scheme: light dark; --fg: #1b1b1b;
  --bg: #ffffff; --muted: #4a4f57; --line: #d5d9e0; --head: #eef1f6; --band: #f7f8fa;
  --up: #0b6b2e; --down: #a3151b; --link: #1f4f9f; }
@media (prefers-color-scheme: dark) {
  :root { --fg: #e8eaed; --bg: #17191e; --muted: #b4bac3; --line: #3b4049; --head: #252a33;
    --band: #1e2128; --up: #6fd69a; --down: #ff8a80; --link: #8ab4f8; }
}
* { box-sizing: border-box; }
body { margin: 0; color: var(--fg); background: var(--bg);
  font: 16px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif; }
header, main, footer { max-width: 84rem; margin: 0 auto; padding: 0 1rem; }
h1 { font-size: 1.7rem; margin: 1rem 0 0.2rem; }
h2 { font-size: 1.25rem; margin: 0 0 0.2rem; }
h3 { font-size: 1.05rem; margin: 1rem 0 0.2rem; }
p { margin: 0.3rem 0 0.8rem; }
.muted { color: var(--muted); }
a { color: var(--link); }
nav ul { list-style: none; margin: 0.4rem 0; padding: 0; display: flex; flex-wrap: wrap;
  gap: 0.2rem 1rem; }
nav.languages ul { margin-top: 0; }
nav li a, nav .current { display: inline-block; padding: 0.2rem 0; }
nav .current { font-weight: 600; }
section { margin-top: 1.2rem; padding-top: 0.5rem; border-top: 2px solid var(--line); }
summary { cursor: pointer; padding: 0.3rem 0; }
.tables { display: grid; gap: 1rem 1.6rem;
  grid-template-columns: repeat(auto-fill, minmax(min(100%, 21rem), 1fr)); }
.tables.wide { grid-template-columns: repeat(auto-fill, minmax(min(100%, 27rem), 1fr)); }
.scroll { overflow-x: auto; }
table { border-collapse: collapse; width: 100%; font-size: 0.94rem; }
caption { text-align: left; font-weight: 600; padding: 0 0 0.3rem; }
th, td { padding: 0.2rem 0.3rem; text-align: left; vertical-align: top;
  border-bottom: 1px solid var(--line); }
thead th { background: var(--head); font-weight: 600; }
tbody tr:nth-child(even) { background: var(--band); }
tfoot th, tfoot td { font-weight: 600; border-bottom: 0; }
th[scope="row"], .n { text-align: right; font-variant-numeric: tabular-nums; }
.name { overflow-wrap: anywhere; }
.mv { white-space: nowrap; }
.up { color: var(--up); }
.down { color: var(--down); }
.vh { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0);
  white-space: nowrap; }
.charts { display: grid; gap: 1.2rem 1.6rem;
  grid-template-columns: repeat(auto-fit, minmax(min(100%, 34rem), 1fr)); }
figure { margin: 0; }
figure img { display: block; width: 100%; height: auto; border: 1px solid var(--line); }
figcaption { color: var(--muted); font-size: 0.92rem; margin-top: 0.3rem; }
.ansi { overflow-x: auto; background: #000000; padding: 0.5rem; max-width: 42rem; }
.ansi pre { margin: 0; color: #aaaaaa; line-height: 1;
  font: 15px/1 "DejaVu Sans Mono", "Liberation Mono", monospace; }
footer { margin-top: 2rem; padding-bottom: 1.5rem; color: var(--muted); font-size: 0.9rem; }
@media (max-width: 34rem) {
  body { font-size: 15px; }
  header, main, footer { padding: 0 0.6rem; }
  th, td { padding: 0.15rem 0.3rem; }
  .ansi pre { font-size: 13px; }
}
@media print {
  :root { --fg: #000000; --bg: #ffffff; --muted: #333333; --line: #999999; --head: #eeeeee;
    --band: #ffffff; --up: #000000; --down: #000000; --link: #000000; }
  body { font-size: 10pt; }
  header, main, footer { max-width: none; padding: 0; }
  nav, .bulletins, .links { display: none; }
  details::details-content { content-visibility: visible; display: block; }
  summary { display: none; }
  section { break-before: auto; }
  table, figure, .period, tr { break-inside: avoid; }
  h2, h3, caption, summary { break-after: avoid; }
}
)";

// The page's palette of the bulletins: the terminal's, but with each colour the bulletins write
// on black raised to a contrast of 4.5 to 1 at least, so that every word reads on a screen.
constexpr std::array<const char*, 16> kReadablePalette = {
    "#000000", "#e04040", "#00aa00", "#c06000", "#5c6cff", "#c040c0", "#00aaaa", "#aaaaaa",
    "#7a7a7a", "#ff5555", "#55ff55", "#ffff55", "#6b6bff", "#ff55ff", "#55ffff", "#ffffff"};

// A link target inside the page: the n-th list.
Markup ListId(std::size_t index) {
  // The index counts from zero and the id from one: index 0 gives "list-1". The navigation's links
  // and the sections' ids both come from here, so both have to number the same vector of lists in
  // the same order.
  return Markup("list-") + Markup::Number(static_cast<std::int64_t>(index + 1));
}

// Arrows and numbers for the eye, words for a screen reader; colour only repeats them.
Markup MovementCell(const model::Movement& movement, const PageWords& words) {
  const Markup places = Markup::Number(movement.places);
  // The class "vh" clips the text to a single pixel instead of using display: none, which would
  // take it away from screen readers too.
  const auto hidden = [](Markup text) { return Tag("span", {{"class", "vh"}}, std::move(text)); };
  // The reverse of hidden: the sign is drawn, but a screen reader passes over it.
  const auto shown = [](Markup text) {
    return Tag("span", {{"aria-hidden", "true"}}, std::move(text));
  };
  switch (movement.kind) {
    case model::Movement::Kind::kUp:
      // The number stands outside both spans, so the eye and the ear share it: a climb of 3 shows
      // the arrow and 3, and is read as the word for moving up, then 3. The space inside the
      // hidden span keeps word and number apart.
      return Tag(
          "td", {{"class", "mv up"}},
          shown(Markup::Escape("\u25B2")) + hidden(words(Word::kMovedUp) + Markup(" ")) + places);
    case model::Movement::Kind::kDown:
      return Tag(
          "td", {{"class", "mv down"}},
          shown(Markup::Escape("\u25BC")) + hidden(words(Word::kMovedDown) + Markup(" ")) + places);
    // This word is shown to everyone, so it needs neither span.
    case model::Movement::Kind::kNew: return Tag("td", {{"class", "mv"}}, words(Word::kNewInTable));
    case model::Movement::Kind::kSame:
      return Tag("td", {{"class", "mv"}}, shown(Markup("=")) + hidden(words(Word::kSamePlace)));
    case model::Movement::Kind::kNone: break;
  }
  // A place without a movement still gets its cell, as the row would otherwise be one cell short
  // of the table's four columns.
  return Tag("td", {{"class", "mv"}}, Markup());
}

// Either a name or a value is enough. A place with a value but an empty name stays in the table,
// and PageWords::Name finds a word for it; a place with neither is left out.
bool Holds(const model::TopPlace& place) { return !place.name.empty() || place.value != 0; }

// The foot row of a table. The value is in the counter's own unit, because TableHtml passes it
// through ShownNumber just as it does the values of the places; a caller must not turn it into
// hours first.
struct TableTotal {
  Markup label;
  std::int32_t value = 0;
};

// Writes one table of four columns: place, name, value and movement. The rows are gathered first,
// to know whether any place is held, and then set between the head and the optional foot. The
// counter decides both the value column's heading and how the numbers are written, so it must be
// the one the places were ranked by. Without a total there is no foot.
Markup TableHtml(const Markup& caption, model::Counter counter, const model::RunTable& table,
                 const std::optional<TableTotal>& total, const PageWords& words) {
  Markup rows;
  bool any = false;
  // The movements are read with the same index as the places, so table.movement needs an entry for
  // every place that holds something.
  for (std::size_t i = 0; i < table.places.size(); ++i) {
    const model::TopPlace& place = table.places[i];
    // A skipped place leaves a gap in the numbering, since the number shown comes from the
    // position: with the second of three places empty, the rows read 1 and 3.
    if (!Holds(place)) continue;
    any = true;
    rows +=
        Line(Tag("tr", {},
                 Tag("th", {{"scope", "row"}}, Markup::Number(static_cast<std::int64_t>(i + 1))) +
                     Tag("td", {{"class", "name"}}, words.Name(place.name)) +
                     Tag("td", {{"class", "n"}}, ShownNumber(counter, place.value)) +
                     MovementCell(table.movement[i], words)));
  }
  // The one cell spans all four columns. A new column means changing this span, the head, the rows
  // and the foot together.
  if (!any) {
    rows += Line(
        Tag("tr", {}, Tag("td", {{"colspan", "4"}, {"class", "muted"}}, words(Word::kNoOneYet))));
  }
  Markup head =
      Tag("thead", {},
          Tag("tr", {},
              Tag("th", {{"scope", "col"}}, words(Word::kPlace)) +
                  Tag("th", {{"scope", "col"}}, words(Word::kName)) +
                  Tag("th", {{"scope", "col"}, {"class", "n"}}, words.ValueHeading(counter)) +
                  Tag("th", {{"scope", "col"}}, words(Word::kMove))));
  // HTML wants the caption as the table's first child, before the head and the bodies.
  Markup body = Line(Tag("caption", {}, caption)) + Line(std::move(head)) +
                Line(Tag("tbody", {}, Line(Markup()) + std::move(rows)));
  // The label spans the place and name columns, the value stands under its own column and an empty
  // cell closes the movement column: 2 + 1 + 1 makes the four.
  if (total) {
    body += Line(Tag("tfoot", {},
                     Tag("tr", {},
                         Tag("th", {{"scope", "row"}, {"colspan", "2"}}, total->label) +
                             Tag("td", {{"class", "n"}}, ShownNumber(counter, total->value)) +
                             Tag("td", {}, Markup()))));
  }
  // A table too wide for its column scrolls inside this box instead of widening the whole page.
  return Line(Tag("div", {{"class", "scroll"}},
                  Line(Markup()) + Line(Tag("table", {}, Line(Markup()) + std::move(body)))));
}

// The day the period's figures count from, where it is later than the period's first day:
// the history began, or was not run, in the period.
std::optional<Day> LateStart(const model::PeriodSpan& span) {
  Day start;
  // An id that names no period has no first day to compare with, so it counts as not late.
  if (!ParsePeriodStart(span.id, start)) return std::nullopt;
  const Day first = DayOf(span.first_run);
  // Day compares year, then month, then day, which is the order of the calendar. For the id
  // "2026-12" the start is 1 December: a first run on 5 December returns the 5th, while one on the
  // 1st or earlier returns nothing.
  if (first > start) return first;
  return std::nullopt;
}

// The heading of a period's table: "this" while the period is open, "last" once it has closed. The
// year is handled after the switch, so the function returns a word on every path.
Word StandingWord(const model::PeriodSpan& span, bool open) {
  switch (span.kind) {
    case model::PeriodKind::kWeek: return open ? Word::kThisWeek : Word::kLastWeek;
    case model::PeriodKind::kMonth: return open ? Word::kThisMonth : Word::kLastMonth;
    case model::PeriodKind::kYear: break;
  }
  return open ? Word::kThisYear : Word::kLastYear;
}

// A list as the page shows it: its key, counter and caption.
struct ListOnPage {
  // Compared exactly with the list named by tonight's tables, the periods' tables and the
  // bulletins; this is what brings them together in one section.
  std::string key;
  model::Counter counter = model::Counter::kCalls;
  Markup caption;
};

// Gathers the lists from tonight's tables, each key once, in the order they first appear. That
// order becomes the order of the sections, of the links and of the numbers in their ids. A list
// that has only a period table or a bulletin gets no section, and the counter is taken from the
// list's first table.
std::vector<ListOnPage> ListsOf(const model::HistoryView& view, const PageWords& words) {
  std::vector<ListOnPage> lists;
  for (const model::RunTable& table : view.tables) {
    const bool known = std::any_of(lists.begin(), lists.end(),
                                   [&](const ListOnPage& list) { return list.key == table.list; });
    if (!known)
      lists.push_back({table.list, table.counter, words.Caption(table.list, table.counter)});
  }
  return lists;
}

// A period's table of one list, under its heading and the words of what it counts.
Markup PeriodBlock(const model::PeriodStandings& standings, bool open, const ListOnPage& list,
                   const PageWords& words) {
  // Points into standings, so nothing is copied. Should a list have several tables in one period,
  // the last one is used.
  const model::RunTable* table = nullptr;
  for (const model::RunTable& candidate : standings.tables) {
    if (candidate.list == list.key) table = &candidate;
  }
  // Empty markup, not an empty block: ListSection adds the blocks up and leaves out the whole
  // periods grid when the sum is empty.
  if (table == nullptr) return Markup();
  const model::PeriodSpan& span = standings.span;
  const std::optional<Day> late = LateStart(span);
  const Markup heading = words(StandingWord(span, open));
  // The late wording has a place more, the day the figures really count from, so that a short
  // count is not read as that of the full period.
  const Markup line =
      late ? words.Fill(Word::kPeriodLineLate, {{"{period}", words.PeriodName(span)},
                                                {"{date}", words.Date(*late)},
                                                {"{time}", words.DateTime(span.last_run)}})
           : words.Fill(Word::kPeriodLine, {{"{period}", words.PeriodName(span)},
                                            {"{time}", words.DateTime(span.last_run)}});
  // The caption is filled in two steps. The heading, say "This month", is first joined with the
  // late day, say "5 Dec", by kSinceDay where there is one; the result then fills {table} in
  // kTableCaption beside the list's own caption.
  Markup which = heading;
  if (late) {
    which = words.Fill(Word::kSinceDay, {{"{table}", heading}, {"{day}", words.ShortDate(*late)}});
  }
  const Markup caption =
      words.Fill(Word::kTableCaption, {{"{list}", list.caption}, {"{table}", which}});
  // A pointer to member that picks from the period's growth the same counter the table ranks, so
  // that the foot and the rows speak of one thing.
  const auto field = model::FieldsOf(list.counter).value;
  Markup body = Line(Tag("h3", {}, heading)) + Line(Tag("p", {{"class", "muted"}}, line));
  body += TableHtml(caption, list.counter, *table,
                    TableTotal{words(Word::kAllUsers), standings.growth.*field}, words);
  return Line(Tag("div", {{"class", "period"}}, Line(Markup()) + std::move(body)));
}

// Builds one list's section in three parts: tonight's tables, the periods and the bulletins, each
// picked from the view or the language by the list's key. The heading stays outside the details
// element, so it can be seen while the list is folded.
Markup ListSection(const model::HistoryView& view, const PageLanguage& language, std::size_t index,
                   const ListOnPage& list, const PageWords& words) {
  // Tonight's totals are the last night's, when the history has recorded tonight already.
  const model::Totals* totals = nullptr;
  // The emptiness test has to come first, as back() on an empty vector is undefined. When the last
  // night is not the view's own, totals stays null and tonight's tables go without a foot, rather
  // than show another night's sums under tonight's places.
  if (!view.nights.empty() && view.nights.back().time == view.time) {
    totals = &view.nights.back().totals;
  }
  Markup tonight;
  for (const model::RunTable& table : view.tables) {
    if (table.list != list.key) continue;
    const bool all_time = table.kind == model::TableKind::kAllTime;
    const Markup caption = words.Fill(
        Word::kTableCaption, {{"{list}", list.caption},
                              {"{table}", words(all_time ? Word::kAllTime : Word::kSinceReset)}});
    std::optional<TableTotal> total;
    if (totals != nullptr) {
      const model::CounterFields fields = model::FieldsOf(table.counter);
      const std::int32_t value = totals->*fields.value;
      // The all-time table takes the counter as it stands; the other takes what was added since
      // the reset: 1200 now and 200 at the reset give 1000. WrappingSub stands in place of a plain
      // minus, whose overflow on signed numbers would be undefined.
      total = TableTotal{words(Word::kAllUsers),
                         all_time ? value : model::WrappingSub(value, totals->*fields.at_reset)};
    }
    tonight += TableHtml(caption, table.counter, table, total, words);
  }
  Markup periods;
  // Open periods go before closed ones in the grid. The flag passed along is what chooses between
  // the words for "this" and "last".
  for (const model::PeriodStandings& standings : view.open) {
    periods += PeriodBlock(standings, true, list, words);
  }
  for (const model::PeriodStandings& standings : view.last_closed) {
    periods += PeriodBlock(standings, false, list, words);
  }
  Markup bulletins;
  for (const Bulletin& bulletin : language.bulletins) {
    if (bulletin.list != list.key) continue;
    const Markup caption =
        words.Fill(Word::kBulletinCaption, {{"{list}", Markup::Escape(bulletin.title)}});
    // The box scrolls sideways when the bulletin is wider than the screen; tabindex lets the
    // keyboard reach it to scroll, and the role gives the aria-label something to name. The same
    // caption serves as that label and as the visible figcaption.
    bulletins += Line(Tag(
        "figure", {},
        Line(Markup()) +
            Line(Tag(
                "div",
                {{"class", "ansi"}, {"tabindex", "0"}, {"role", "group"}, {"aria-label", caption}},
                AnsiPre(bulletin.cp865))) +
            Line(Tag("figcaption", {}, caption))));
  }
  // The heading's id is this one with "-h" added, as in "list-1-h", and the section's
  // aria-labelledby has to spell it the same way.
  const Markup id = ListId(index);
  Markup body = Line(Tag("summary", {}, words(Word::kListSummary)));
  body += Line(Tag("p", {{"class", "muted"}}, words(Word::kMovementKey)));
  body += Line(Tag("div", {{"class", "tables"}}, Line(Markup()) + std::move(tonight)));
  // A list without period tables gets no empty grid, which would still take up room on the page.
  if (!periods.empty()) {
    body += Line(Tag("div", {{"class", "tables"}}, Line(Markup()) + std::move(periods)));
  }
  // The class name matters beyond the looks: the print rules in kStyle hide the bulletins by it.
  if (!bulletins.empty()) {
    body += Line(
        Tag("div", {{"class", "bulletins"}},
            Line(Markup()) + Line(Tag("h3", {}, words(Word::kBulletins))) + std::move(bulletins)));
  }
  return Line(Tag("section", {{"id", id}, {"aria-labelledby", id + Markup("-h")}},
                  Line(Markup()) + Line(Tag("h2", {{"id", id + Markup("-h")}}, list.caption)) +
                      Line(Tag("details", {}, Line(Markup()) + std::move(body)))));
}

// Writes the two figures, each pointing to a wide and a narrow drawing by the names FilesOf gives
// for this language. It only refers to those files, so they must be written under the same names
// for the charts to show.
Markup ChartsSection(const SiteTexts& texts, std::size_t language, const PageCharts& charts,
                     const model::HistoryView& view, const PageWords& words) {
  const LanguageFiles files = FilesOf(texts, language);
  // Caption needs a counter to fall back on when the language has no caption for the race's list.
  // It is taken from the first of tonight's tables of that list, and stays kCalls when there is
  // none.
  model::Counter counter = model::Counter::kCalls;
  for (const model::RunTable& table : view.tables) {
    if (table.list == view.race_list) {
      counter = table.counter;
      break;
    }
  }
  // A browser takes the first source whose media matches and the img otherwise, so the narrow
  // drawing has to stand first. The 34rem is the width at which kStyle turns to its small-screen
  // rules. The img's width and height are the wide drawing's; they let the browser keep room in
  // the right proportion before the picture has loaded.
  const auto figure = [](const std::string& wide, const std::string& narrow, ChartSize size,
                         const std::string& alt, const Markup& caption) {
    // A phone gets the narrow drawing, whose text is as large there as the wide one's on a desk.
    Markup picture = Line(Markup()) +
                     Line(Void("source", {{"media", "(max-width: 34rem)"},
                                          {"srcset", Markup::Escape(narrow)}})) +
                     Line(Void("img", {{"src", Markup::Escape(wide)},
                                       {"width", Markup::Number(size.width)},
                                       {"height", Markup::Number(size.height)},
                                       {"alt", Markup::Escape(alt)}}));
    return Line(Tag("figure", {},
                    Line(Markup()) + Line(Tag("picture", {}, std::move(picture))) +
                        Line(Tag("figcaption", {}, caption))));
  };
  Markup body = Line(Tag("h2", {{"id", "charts-h"}}, words(Word::kCharts)));
  body += Line(Tag("div", {{"class", "charts"}},
                   Line(Markup()) +
                       figure(files.nightly_totals, files.nightly_totals_narrow,
                              NightlyTotalsSize(ChartWidth::kWide), charts.nightly.alt,
                              words(Word::kNightlyCaption)) +
                       figure(files.month_race, files.month_race_narrow,
                              MonthRaceSize(ChartWidth::kWide), charts.race.alt,
                              words.Fill(Word::kRaceCaption,
                                         {{"{list}", words.Caption(view.race_list, counter)}}))));
  return Line(Tag("section", {{"id", "charts"}, {"aria-labelledby", "charts-h"}},
                  Line(Markup()) + std::move(body)));
}

// Turns the flat list of entries into one table per period, with one tbody per list and one row
// per place. Periods and lists are first collected without repeats, then the entries are gone
// through again for each pair, so the entries of a period or a list need not stand together in the
// input.
Markup FameSection(const std::vector<model::FameEntry>& fame, const PageWords& words) {
  // The periods in the order the history gives them, oldest first; shown newest first.
  std::vector<std::pair<model::PeriodKind, std::string>> periods;
  for (const model::FameEntry& entry : fame) {
    // The kind and the id together make a period; entries that differ in either go to separate
    // tables.
    const std::pair<model::PeriodKind, std::string> key{entry.kind, entry.period};
    if (std::find(periods.begin(), periods.end(), key) == periods.end()) periods.push_back(key);
  }
  Markup tables;
  for (auto period = periods.rbegin(); period != periods.rend(); ++period) {
    // Only the kind and the id are filled in, which is what the matching below and the caption
    // work with. Nothing here may rely on the span's run times.
    model::PeriodSpan span;
    span.kind = period->first;
    span.id = period->second;
    std::vector<std::string> lists;
    for (const model::FameEntry& entry : fame) {
      if (entry.kind == span.kind && entry.period == span.id &&
          std::find(lists.begin(), lists.end(), entry.list) == lists.end()) {
        lists.push_back(entry.list);
      }
    }
    Markup groups;
    for (const std::string& list : lists) {
      // Pointers into fame, which must not change while they are in use.
      std::vector<const model::FameEntry*> entries;
      for (const model::FameEntry& entry : fame) {
        if (entry.kind == span.kind && entry.period == span.id && entry.list == list) {
          entries.push_back(&entry);
        }
      }
      // A stable sort, so that entries sharing a place keep the order in which the history gave
      // them.
      std::stable_sort(
          entries.begin(), entries.end(),
          [](const model::FameEntry* a, const model::FameEntry* b) { return a->place < b->place; });
      // There is at least one entry here, because each name in lists came from an entry of this
      // very period. The first entry's counter then applies to the whole group.
      const model::Counter counter = entries.front()->counter;
      Markup list_name = words.Caption(list, counter);
      // The lists of a period share one value column under a general heading, so the unit cannot
      // stand there as it does in TableHtml. Time on line, shown in whole hours, has it beside the
      // list's name instead.
      if (counter == model::Counter::kTimeOnLine) {
        list_name = words.Fill(Word::kInHours, {{"{list}", list_name}});
      }
      Markup rows;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        Markup row;
        // Only the first row carries the list's name, in a cell as tall as the group. With three
        // entries it spans three rows: the first row has four cells and the other two have three,
        // and the columns still line up.
        if (i == 0) {
          row += Tag("th",
                     {{"scope", "rowgroup"},
                      {"rowspan", Markup::Number(static_cast<std::int64_t>(entries.size()))}},
                     list_name);
        }
        row += Tag("td", {{"class", "n"}}, Markup::Number(entries[i]->place)) +
               Tag("td", {{"class", "name"}}, words.Name(entries[i]->name)) +
               Tag("td", {{"class", "n"}}, ShownNumber(counter, entries[i]->value));
        rows += Line(Tag("tr", {}, std::move(row)));
      }
      // A tbody for each list is what gives the name's scope "rowgroup" its extent.
      groups += Line(Tag("tbody", {}, Line(Markup()) + std::move(rows)));
    }
    Markup head = Tag("thead", {},
                      Tag("tr", {},
                          Tag("th", {{"scope", "col"}}, words(Word::kList)) +
                              Tag("th", {{"scope", "col"}}, words(Word::kPlace)) +
                              Tag("th", {{"scope", "col"}}, words(Word::kName)) +
                              Tag("th", {{"scope", "col"}, {"class", "n"}}, words(Word::kCount))));
    tables +=
        Line(Tag("div", {{"class", "scroll"}},
                 Line(Markup()) +
                     Line(Tag("table", {},
                              Line(Markup()) + Line(Tag("caption", {}, words.PeriodName(span))) +
                                  Line(std::move(head)) + std::move(groups)))));
  }
  Markup body = Line(Tag("summary", {}, words(Word::kFameIntro)));
  body += Line(Tag("div", {{"class", "tables wide"}}, Line(Markup()) + std::move(tables)));
  return Line(Tag("section", {{"id", "fame"}, {"aria-labelledby", "fame-h"}},
                  Line(Markup()) + Line(Tag("h2", {{"id", "fame-h"}}, words(Word::kFame))) +
                      Line(Tag("details", {}, Line(Markup()) + std::move(body)))));
}

Markup StyleSheet() {
  // The fixed sheet goes in verbatim, since its quotes have to stay as they are. Browsers do not
  // decode character references inside a style element, so the generated rules must hold nothing
  // that Escape would rewrite.
  return Markup::Verbatim(kStyle) + Markup::Escape(AnsiClasses(kReadablePalette, ".ansi "));
}

}  // namespace

// Puts the whole page together as one string: head, header with its links, the sections, footer.
// The language is an index into texts.languages and is not checked here, so the caller must pass
// one that exists.
std::string PageHtml(const model::HistoryView& view, const SiteTexts& texts, std::size_t language,
                     const PageCharts& charts) {
  const PageLanguage& own = texts.languages[language];
  // PageWords keeps a reference to the language, so texts has to outlive it.
  const PageWords words(own);
  const LanguageFiles files = FilesOf(texts, language);
  // Worked out once and used for both the links and the sections, which keeps "#list-2" pointing
  // at the second list.
  const std::vector<ListOnPage> lists = ListsOf(view, words);
  const Markup title = Markup::Escape(texts.title);

  // The charset comes first because browsers look for it only near the start of the file, and the
  // title after it may hold letters beyond ASCII.
  Markup head = Line(Void("meta", {{"charset", "utf-8"}}));
  head += Line(
      Void("meta", {{"name", "viewport"}, {"content", "width=device-width, initial-scale=1"}}));
  head += Line(Void("meta", {{"name", "color-scheme"}, {"content", "light dark"}}));
  head += Line(Tag("title", {}, title));
  head += Line(Void(
      "link", {{"rel", "icon"}, {"href", Markup::Escape(kIconFile)}, {"type", "image/svg+xml"}}));
  // Lets feed readers find this language's feed from the page's address alone.
  head += Line(Void("link", {{"rel", "alternate"},
                             {"type", "application/atom+xml"},
                             {"href", Markup::Escape(files.feed)},
                             {"title", words.Fill(Word::kFeedTitle, {{"{title}", title}})}}));
  // Names every language, this page's own included, as is usual for hreflang links. With a single
  // language there is nothing to choose from, and both these links and the visible ones below are
  // left out.
  if (texts.languages.size() > 1) {
    for (std::size_t other = 0; other < texts.languages.size(); ++other) {
      head += Line(Void("link", {{"rel", "alternate"},
                                 {"hreflang", Markup::Escape(texts.languages[other].lang)},
                                 {"href", Markup::Escape(FilesOf(texts, other).page)}}));
    }
  }
  head += Line(Tag("style", {}, Line(Markup()) + StyleSheet()));

  Markup header = Line(Tag("h1", {}, title));
  header += Line(Tag("p", {{"class", "muted"}},
                     words.Fill(Word::kIntro, {{"{time}", words.DateTime(view.time)}})));
  if (texts.languages.size() > 1) {
    Markup items;
    for (std::size_t other = 0; other < texts.languages.size(); ++other) {
      const PageLanguage& it = texts.languages[other];
      // Taken from the other language's own words, so that each language is named as its readers
      // write it; read raw there, it has to be escaped here.
      const Markup name = Markup::Escape(it.words[Word::kLanguageName]);
      const Markup href = Markup::Escape(FilesOf(texts, other).page);
      const Markup lang = Markup::Escape(it.lang);
      // The current language is plain text, as a link to the same page would lead nowhere. The
      // others carry lang as well as hreflang, so that a screen reader can pronounce the name in
      // its own language.
      items +=
          Line(Tag("li", {},
                   other == language
                       ? Tag("span", {{"class", "current"}}, name)
                       : Tag("a", {{"href", href}, {"hreflang", lang}, {"lang", lang}}, name)));
    }
    header += Line(Tag("nav", {{"class", "languages"}, {"aria-label", words(Word::kLanguagesNav)}},
                       Line(Markup()) + Line(Tag("ul", {}, Line(Markup()) + std::move(items)))));
  }
  Markup links;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    links += Line(Tag("li", {}, Tag("a", {{"href", Markup("#") + ListId(i)}}, lists[i].caption)));
  }
  links += Line(Tag("li", {}, Tag("a", {{"href", "#charts"}}, words(Word::kCharts))));
  // The same test decides below whether the section is written; the two must agree, or the link
  // would have no target.
  if (!view.fame.empty()) {
    links += Line(Tag("li", {}, Tag("a", {{"href", "#fame"}}, words(Word::kFame))));
  }
  header += Line(Tag("nav", {{"aria-label", words(Word::kListsNav)}},
                     Line(Markup()) + Line(Tag("ul", {}, Line(Markup()) + std::move(links)))));

  Markup main;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    main += ListSection(view, own, i, lists[i], words);
  }
  main += ChartsSection(texts, language, charts, view, words);
  if (!view.fame.empty()) main += FameSection(view.fame, words);

  // The time the page was made, which may differ from the run's time in the header.
  Markup footer =
      Line(Tag("p", {}, words.Fill(Word::kMade, {{"{time}", words.DateTime(texts.made)}})));
  // The raw word is tested, as a language may leave it empty; the paragraph is then left out
  // instead of standing there blank.
  if (!own.words[Word::kPrivacy].empty()) footer += Line(Tag("p", {}, words(Word::kPrivacy)));
  Markup more =
      Line(Tag("li", {},
               Tag("a", {{"href", Markup::Escape(files.feed)}, {"type", "application/atom+xml"}},
                   words(Word::kFeedLink))));
  // The figures are optional, and the link appears only when texts asks for them.
  if (texts.figures) {
    more +=
        Line(Tag("li", {},
                 Tag("a", {{"href", Markup::Escape(kFiguresFile)}, {"type", "application/json"}},
                     words(Word::kFiguresLink))));
  }
  footer += Line(Tag("ul", {{"class", "links"}}, Line(Markup()) + std::move(more)));

  Markup body = Line(Tag("header", {}, Line(Markup()) + std::move(header)));
  body += Line(Tag("main", {}, Line(Markup()) + std::move(main)));
  body += Line(Tag("footer", {}, Line(Markup()) + std::move(footer)));
  Markup html = Markup::Verbatim("<!DOCTYPE html>\n") +
                Line(Tag("html", {{"lang", Markup::Escape(own.lang)}},
                         Line(Markup()) + Line(Tag("head", {}, Line(Markup()) + std::move(head))) +
                             Line(Tag("body", {}, Line(Markup()) + std::move(body)))));
  return std::move(html).str();
}

}  // namespace web::internal
