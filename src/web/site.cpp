// SPDX-License-Identifier: MIT
// index.html: tonight's tables, the charts, the period tables and the hall of fame, in plain
// HTML with its style sheet inside, so the page needs nothing but its own folder.
#include "web/site.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "model/top_list.h"
#include "model/totals.h"
#include "web/charts.h"
#include "web/internal/html_text.h"

namespace web {
namespace {

using internal::Day;
using internal::DayOf;
using internal::EscapeName;
using internal::EscapeUtf8;
using internal::ListWords;
using internal::ShownNumber;

// Narrow screens get one table under the other; a wide one as many side by side as fit.
constexpr std::string_view kStyle = R"(:root { --fg: #1b1b1b; --muted: #4a4f57; --line: #d5d9e0;
  --head: #eef1f6; --band: #f7f8fa; --up: #0b6b2e; --down: #a3151b; --link: #1f4f9f; }
* { box-sizing: border-box; }
body { margin: 0; color: var(--fg); background: #ffffff;
  font: 16px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif; }
header, main, footer { max-width: 84rem; margin: 0 auto; padding: 0 1rem; }
h1 { font-size: 1.7rem; margin: 1.2rem 0 0.3rem; }
h2 { font-size: 1.3rem; margin: 2rem 0 0.4rem; padding-top: 0.6rem;
  border-top: 2px solid var(--line); }
p { margin: 0.3rem 0 0.8rem; }
.muted { color: var(--muted); }
a { color: var(--link); }
nav ul { list-style: none; margin: 0.6rem 0; padding: 0; display: flex; flex-wrap: wrap;
  gap: 0.3rem 1.1rem; }
.tables { display: grid; gap: 1.2rem 1.6rem;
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
.name { overflow-wrap: break-word; }
.mv { white-space: nowrap; }
.up { color: var(--up); }
.down { color: var(--down); }
.vh { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0);
  white-space: nowrap; }
.charts { display: grid; gap: 1.2rem 1.6rem;
  grid-template-columns: repeat(auto-fit, minmax(min(100%, 30rem), 1fr)); }
figure { margin: 0; }
figure img { display: block; width: 100%; height: auto; border: 1px solid var(--line); }
figcaption { color: var(--muted); font-size: 0.92rem; margin-top: 0.3rem; }
footer { margin-top: 2.5rem; padding-bottom: 1.5rem; color: var(--muted); font-size: 0.9rem; }
@media (max-width: 30rem) {
  body { font-size: 15px; }
  header, main, footer { padding: 0 0.6rem; }
  th, td { padding: 0.15rem 0.3rem; }
})";

std::string Line(std::string_view text) { return std::string(text) + "\n"; }

// Arrows and numbers for the eye, words for a screen reader; colour only repeats them.
std::string MovementCell(const model::Movement& movement) {
  const std::string places = std::to_string(movement.places);
  switch (movement.kind) {
    case model::Movement::Kind::kUp:
      return "<td class=\"mv up\"><span aria-hidden=\"true\">\u25B2</span><span "
             "class=\"vh\">up </span>" +
             places + "</td>";
    case model::Movement::Kind::kDown:
      return "<td class=\"mv down\"><span aria-hidden=\"true\">\u25BC</span><span "
             "class=\"vh\">down </span>" +
             places + "</td>";
    case model::Movement::Kind::kNew: return "<td class=\"mv\">new</td>";
    case model::Movement::Kind::kSame:
      return "<td class=\"mv\"><span aria-hidden=\"true\">=</span><span class=\"vh\">same "
             "place</span></td>";
    case model::Movement::Kind::kNone: break;
  }
  return "<td class=\"mv\"></td>";
}

bool Holds(const model::TopPlace& place) { return !place.name.empty() || place.value != 0; }

struct TableTotal {
  std::string label;
  std::int32_t value = 0;
};

std::string TableHtml(const std::string& caption, const ListWords& words,
                      const model::RunTable& table, const std::optional<TableTotal>& total) {
  std::string out = Line("<div class=\"scroll\">");
  out += Line("<table>");
  out += Line("<caption>" + caption + "</caption>");
  out += Line(
      "<thead><tr><th scope=\"col\">Place</th><th scope=\"col\">Name</th><th scope=\"col\" "
      "class=\"n\">" +
      EscapeUtf8(words.value_heading) + "</th><th scope=\"col\">Move</th></tr></thead>");
  out += Line("<tbody>");
  bool any = false;
  for (std::size_t i = 0; i < table.places.size(); ++i) {
    const model::TopPlace& place = table.places[i];
    if (!Holds(place)) continue;
    any = true;
    out += Line("<tr><th scope=\"row\">" + std::to_string(i + 1) + "</th><td class=\"name\">" +
                EscapeName(place.name) + "</td><td class=\"n\">" +
                ShownNumber(table.counter, place.value) + "</td>" +
                MovementCell(table.movement[i]) + "</tr>");
  }
  if (!any) out += Line("<tr><td colspan=\"4\" class=\"muted\">No one yet.</td></tr>");
  out += Line("</tbody>");
  if (total) {
    out += Line("<tfoot><tr><th scope=\"row\" colspan=\"2\">" + total->label +
                "</th><td class=\"n\">" + ShownNumber(table.counter, total->value) +
                "</td><td></td></tr></tfoot>");
  }
  out += Line("</table>");
  out += Line("</div>");
  return out;
}

// A period's name: "the week of Monday 21 December 2026", "December 2026", "2026".
std::string PeriodName(const model::PeriodSpan& span) {
  Day start;
  if (!internal::ParsePeriodStart(span.id, start)) return EscapeUtf8(span.id);
  switch (span.kind) {
    case model::PeriodKind::kWeek: return "the week of " + internal::DayWords(start);
    case model::PeriodKind::kMonth:
      return std::string(internal::MonthName(start.month)) + " " + std::to_string(start.year);
    case model::PeriodKind::kYear: break;
  }
  return std::to_string(start.year);
}

// The day the period's figures count from, where it is later than the period's first day:
// the history began, or was not run, in the period.
std::optional<Day> LateStart(const model::PeriodSpan& span) {
  Day start;
  if (!internal::ParsePeriodStart(span.id, start)) return std::nullopt;
  const Day first = DayOf(span.first_run);
  if (first > start) return first;
  return std::nullopt;
}

const char* KindWord(model::PeriodKind kind) {
  switch (kind) {
    case model::PeriodKind::kWeek: return "week";
    case model::PeriodKind::kMonth: return "month";
    case model::PeriodKind::kYear: break;
  }
  return "year";
}

struct Section {
  std::string id;
  std::string heading;
  std::string body;
};

std::string PeriodBody(const model::PeriodStandings& standings, const std::string& which,
                       const SiteTexts& texts) {
  const model::PeriodSpan& span = standings.span;
  const std::optional<Day> late = LateStart(span);
  std::string name = PeriodName(span);
  if (span.kind == model::PeriodKind::kYear) name = "the year " + name;
  name[0] = static_cast<char>(name[0] == 't' ? 'T' : name[0]);
  std::string out = "<p>" + name;
  if (late) out += ", counted since " + internal::DayWords(*late);
  out += ", as of the run of " + internal::TimeWords(span.last_run) + ".</p>\n";
  out += Line("<div class=\"tables\">");
  for (const model::RunTable& table : standings.tables) {
    const ListWords words = internal::WordsOf(texts, table.list, table.counter);
    std::string caption = EscapeUtf8(words.caption) + " " + which;
    if (late) caption += ", since " + internal::ShortDay(*late);
    const auto field = model::FieldsOf(table.counter).value;
    out += TableHtml(caption, words, table, TableTotal{"All users", standings.growth.*field});
  }
  out += Line("</div>");
  return out;
}

Section TonightSection(const model::HistoryView& view, const SiteTexts& texts) {
  // Tonight's totals are the last night's, when the history has recorded tonight already.
  const model::Totals* totals = nullptr;
  if (!view.nights.empty() && view.nights.back().time == view.time) {
    totals = &view.nights.back().totals;
  }
  std::string body = Line(
      "<p class=\"muted\">Each place against the same table the night before: "
      "\u25B2 up and \u25BC down by that many places, = the same place, new: not in that "
      "table the night before.</p>");
  body += Line("<div class=\"tables\">");
  for (const model::RunTable& table : view.tables) {
    const ListWords words = internal::WordsOf(texts, table.list, table.counter);
    const bool all_time = table.kind == model::TableKind::kAllTime;
    const std::string caption =
        EscapeUtf8(words.caption) + (all_time ? ", all time" : " since the reset");
    std::optional<TableTotal> total;
    if (totals != nullptr) {
      const model::CounterFields fields = model::FieldsOf(table.counter);
      const std::int32_t value = totals->*fields.value;
      total = TableTotal{"All users",
                         all_time ? value : model::WrappingSub(value, totals->*fields.at_reset)};
    }
    body += TableHtml(caption, words, table, total);
  }
  body += Line("</div>");
  return {"tonight", "Tonight", body};
}

Section ChartsSection(const Chart& nightly, const Chart& race, const model::HistoryView& view,
                      const SiteTexts& texts) {
  model::Counter counter = model::Counter::kCalls;
  for (const model::RunTable& table : view.tables) {
    if (table.list == view.race_list) {
      counter = table.counter;
      break;
    }
  }
  const std::string caption = EscapeUtf8(internal::WordsOf(texts, view.race_list, counter).caption);
  std::string body = Line("<div class=\"charts\">");
  body += Line("<figure>");
  body += Line(std::string("<img src=\"") + kNightlyTotalsFile +
               "\" width=\"640\" height=\"360\" alt=\"" + nightly.alt + "\">");
  body += Line(
      "<figcaption>The board's calls night by night: each bar is the calls of all "
      "users since the run before; the dashed line is their average.</figcaption>");
  body += Line("</figure>");
  body += Line("<figure>");
  body += Line(std::string("<img src=\"") + kMonthRaceFile +
               "\" width=\"640\" height=\"360\" alt=\"" + race.alt + "\">");
  body += Line("<figcaption>This month's top five in " + caption +
               ", night by night; a line breaks where its user was not in the month's "
               "table.</figcaption>");
  body += Line("</figure>");
  body += Line("</div>");
  return {"charts", "Nights and the race", body};
}

Section FameSection(const std::vector<model::FameEntry>& fame, const SiteTexts& texts) {
  // The periods in the order the history gives them, oldest first; shown newest first.
  std::vector<std::pair<model::PeriodKind, std::string>> periods;
  for (const model::FameEntry& entry : fame) {
    const std::pair<model::PeriodKind, std::string> key{entry.kind, entry.period};
    if (std::find(periods.begin(), periods.end(), key) == periods.end()) periods.push_back(key);
  }
  std::string body = Line(
      "<p>The top three of every list in each month and year that has "
      "ended, the newest first.</p>");
  body += Line("<div class=\"tables wide\">");
  for (auto period = periods.rbegin(); period != periods.rend(); ++period) {
    model::PeriodSpan span;
    span.kind = period->first;
    span.id = period->second;
    std::string caption = PeriodName(span);
    if (span.kind == model::PeriodKind::kYear) caption = "The year " + caption;
    body += Line("<div class=\"scroll\">");
    body += Line("<table>");
    body += Line("<caption>" + caption + "</caption>");
    body += Line(
        "<thead><tr><th scope=\"col\">List</th><th scope=\"col\">Place</th><th "
        "scope=\"col\">Name</th><th scope=\"col\" class=\"n\">Count</th></tr></thead>");
    std::vector<std::string> lists;
    for (const model::FameEntry& entry : fame) {
      if (entry.kind == span.kind && entry.period == span.id &&
          std::find(lists.begin(), lists.end(), entry.list) == lists.end()) {
        lists.push_back(entry.list);
      }
    }
    for (const std::string& list : lists) {
      std::vector<const model::FameEntry*> entries;
      for (const model::FameEntry& entry : fame) {
        if (entry.kind == span.kind && entry.period == span.id && entry.list == list) {
          entries.push_back(&entry);
        }
      }
      std::stable_sort(
          entries.begin(), entries.end(),
          [](const model::FameEntry* a, const model::FameEntry* b) { return a->place < b->place; });
      const model::Counter counter = entries.front()->counter;
      std::string list_name = EscapeUtf8(internal::WordsOf(texts, list, counter).caption);
      if (counter == model::Counter::kTimeOnLine) list_name += " (hours)";
      body += Line("<tbody>");
      for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string row = "<tr>";
        if (i == 0) {
          row += "<th scope=\"rowgroup\" rowspan=\"" + std::to_string(entries.size()) + "\">" +
                 list_name + "</th>";
        }
        row += "<td class=\"n\">" + std::to_string(entries[i]->place) + "</td><td class=\"name\">" +
               EscapeName(entries[i]->name) + "</td><td class=\"n\">" +
               ShownNumber(counter, entries[i]->value) + "</td></tr>";
        body += Line(row);
      }
      body += Line("</tbody>");
    }
    body += Line("</table>");
    body += Line("</div>");
  }
  body += Line("</div>");
  return {"fame", "Hall of fame", body};
}

std::string IndexHtml(const model::HistoryView& view, const SiteTexts& texts, const Chart& nightly,
                      const Chart& race) {
  std::vector<Section> sections;
  sections.push_back(TonightSection(view, texts));
  sections.push_back(ChartsSection(nightly, race, view, texts));
  for (const model::PeriodStandings& standings : view.open) {
    const std::string kind = KindWord(standings.span.kind);
    sections.push_back(
        {"this-" + kind, "This " + kind, PeriodBody(standings, "this " + kind, texts)});
  }
  for (const model::PeriodStandings& standings : view.last_closed) {
    const std::string kind = KindWord(standings.span.kind);
    sections.push_back(
        {"last-" + kind, "Last " + kind, PeriodBody(standings, "last " + kind, texts)});
  }
  if (!view.fame.empty()) sections.push_back(FameSection(view.fame, texts));

  const std::string title = EscapeUtf8(texts.title);
  std::string out = Line("<!DOCTYPE html>");
  out += Line("<html lang=\"en\">");
  out += Line("<head>");
  out += Line("<meta charset=\"utf-8\">");
  out += Line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  out += Line("<title>" + title + "</title>");
  out += Line("<style>");
  out += Line(kStyle);
  out += Line("</style>");
  out += Line("</head>");
  out += Line("<body>");
  out += Line("<header>");
  out += Line("<h1>" + title + "</h1>");
  out += Line("<p class=\"muted\">The TOP lists after the run of " +
              internal::TimeWords(view.time) + ".</p>");
  out += Line("<nav aria-label=\"Sections\">");
  out += Line("<ul>");
  for (const Section& section : sections) {
    out += Line("<li><a href=\"#" + section.id + "\">" + section.heading + "</a></li>");
  }
  out += Line("</ul>");
  out += Line("</nav>");
  out += Line("</header>");
  out += Line("<main>");
  for (const Section& section : sections) {
    out += Line("<section id=\"" + section.id + "\" aria-labelledby=\"" + section.id + "-h\">");
    out += Line("<h2 id=\"" + section.id + "-h\">" + section.heading + "</h2>");
    out += section.body;
    out += Line("</section>");
  }
  out += Line("</main>");
  out += Line("<footer>");
  out += Line("<p>Made by velmoran on " + internal::TimeWords(texts.made) +
              ". Time on line is shown in whole hours.</p>");
  out += Line("</footer>");
  out += Line("</body>");
  out += Line("</html>");
  return out;
}

}  // namespace

std::vector<SiteFile> RenderSite(const model::HistoryView& view, const SiteTexts& texts) {
  const Chart nightly = NightlyTotalsChart(view);
  const Chart race = MonthRaceChart(view, texts);
  std::vector<SiteFile> files;
  files.push_back({kIndexFile, IndexHtml(view, texts, nightly, race)});
  files.push_back({kNightlyTotalsFile, nightly.svg});
  files.push_back({kMonthRaceFile, race.svg});
  return files;
}

}  // namespace web
