// SPDX-License-Identifier: MIT
// The month of history: tables written out place by place; the race and the nights made by
// small rules so that their figures agree with the month's table.
#include "web/site_fixture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "input/settings_file.h"

namespace web_fixture {
namespace {

using model::Counter;
using model::Movement;
using model::RunTable;
using model::RunTime;
using model::TableKind;

// Names in code page 865: Å 0x8F, Ø 0x9D, ø 0x9B, å 0x86, Æ 0x92, æ 0x91.
constexpr const char* kAse =
    "\x8F"
    "se \x9D"
    "deg\x86"
    "rd";
// The literals are split after a hex escape because the escape takes in every hex digit that
// follows: in kAse, \x9D written right before "deg" would run on into the d and the e.
constexpr const char* kBjorn =
    "Bj\x9B"
    "rn Lie";
// Holds all of &, < and >, so a page that puts this name in its markup has to escape it.
constexpr const char* kTom = "Tom & <Jerry>";
constexpr const char* kKari = "Kari Nord";
constexpr const char* kPer = "Per Hansen";
constexpr const char* kLars =
    "Lars \x92"
    "rb\x91"
    "k";
constexpr const char* kSigne = "Signe Vik";
constexpr const char* kOla = "Ola Nordmann (SysOp)";
constexpr const char* kMaria = "Maria Berg";
constexpr const char* kEva = "Eva Strand";

// The count is given as a positive number both here and in Down; the direction lies in the kind
// alone.
Movement Up(std::int32_t places) { return {Movement::Kind::kUp, places}; }
Movement Down(std::int32_t places) { return {Movement::Kind::kDown, places}; }
constexpr Movement kNew{Movement::Kind::kNew, 0};
constexpr Movement kSame{Movement::Kind::kSame, 0};

// One written-out place of a table. The name is a bare pointer, which is enough because the rows
// are built from the string constants above.
struct Row {
  const char* name;
  std::int32_t value;
  Movement movement;
};

// The order of the rows is the order of the places: nothing is sorted here, so callers write the
// highest value first. Rows past model::kTopPlaces are dropped, and places without a row keep what
// a new RunTable holds, so an empty list of rows gives a table with its list, counter and kind but
// no entries.
RunTable Table(const char* list, Counter counter, TableKind kind, const std::vector<Row>& rows) {
  RunTable table;
  table.list = list;
  table.counter = counter;
  table.kind = kind;
  for (std::size_t i = 0; i < rows.size() && i < model::kTopPlaces; ++i) {
    table.places[i] = {rows[i].name, rows[i].value};
    table.movement[i] = rows[i].movement;
  }
  return table;
}

// Each run has the same time of day, so two calls for one date give equal values; the nights and
// the spans of the periods are built alike and match.
RunTime At(std::uint16_t year, std::uint8_t month, std::uint8_t day) {
  return {year, month, day, 4, 15, 0};
}

// The nights of the history: every night from 15 November to 24 December 2026 but 9 December,
// when the board was down.
std::vector<RunTime> Nights() {
  // Oldest first: 16 nights of November, then 23 of December, 39 in all. The code that fills the
  // view counts on this order for its running sums.
  std::vector<RunTime> nights;
  for (std::uint8_t day = 15; day <= 30; ++day) nights.push_back(At(2026, 11, day));
  for (std::uint8_t day = 1; day <= 24; ++day) {
    if (day != 9) nights.push_back(At(2026, 12, day));
  }
  return nights;
}

// This month's race of the calls list: Åse leads, Bjørn overtakes her on the 14th, Kari is
// new on the 5th and overtakes Tom and Åse, and Per drops out of the month's table for three
// nights.
std::vector<model::RaceLine> Race(const std::vector<RunTime>& month_nights) {
  // A runner's value on a night is the sum of the nightly steps so far. Bjørn has ten nights
  // before the 12th, as the 9th is missing, and thirteen from then on: 10 * 4 + 13 * 11 = 183.
  struct Runner {
    const char* name;
    int first_day;
    int per_night_early;
    int per_night_late;  // from the 12th
  };
  // In tonight's order of the month's table.
  const Runner runners[] = {
      {kBjorn, 1, 4, 11}, {kKari, 5, 7, 6}, {kAse, 1, 8, 3}, {kTom, 1, 5, 5}, {kPer, 1, 3, 3}};
  // With the steps above the last night gives 183, 120, 119, 115 and 69. Kari is ahead of Åse by a
  // single call, and only on the 24th, so a small change to a step can change the order.
  std::vector<model::RaceLine> lines;
  for (const Runner& runner : runners) {
    model::RaceLine line;
    line.name = runner.name;
    std::int32_t value = 0;
    for (const RunTime& night : month_nights) {
      if (night.day < runner.first_day) {
        // A night before the runner's first still gets an entry, an empty one, so that values[i]
        // belongs to month_nights[i] in each line. Kari's line starts with four of these.
        line.values.emplace_back();
        continue;
      }
      // The value grows on the nights out of the table too. Per has 39 on the 14th, three empty
      // nights, and then 51 on the 18th, not 42.
      value += night.day < 12 ? runner.per_night_early : runner.per_night_late;
      // The string_view makes this a comparison of the text; two plain char pointers would be
      // compared by address.
      const bool out_of_table =
          runner.name == std::string_view(kPer) && night.day >= 15 && night.day <= 17;
      line.values.push_back(out_of_table ? std::nullopt : std::optional<std::int32_t>(value));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The three sums are the growth within the period, not running totals like those of the nights.
// They are written by hand and not added up from the tables, which show only the leading users.
model::PeriodStandings Standings(model::PeriodKind kind, const char* id, RunTime first,
                                 RunTime last, std::int32_t calls, std::int32_t uploads,
                                 std::int32_t minutes, std::vector<RunTable> tables) {
  model::PeriodStandings standings;
  standings.span = {kind, id, first, last};
  standings.growth.ranked_count = calls;
  standings.growth.counter_b = uploads;
  standings.growth.online_minutes = minutes;
  standings.tables = std::move(tables);
  return standings;
}

// The path is taken from the source directory, so the working directory of the test does not
// matter. Binary mode keeps the bytes of an ANSI file as they are, line ends included. A file that
// cannot be opened gives an empty string.
std::string ReadSourceFile(const std::string& path) {
  std::ifstream in(std::string(VELMORAN_SOURCE_DIR) + "/" + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

model::HistoryView MonthOfHistory() {
  model::HistoryView view;
  view.time = At(2026, 12, 24);
  view.race_list = "BULLET";

  // The movements fit together within a table. In the calls since the reset Kari goes up three,
  // from sixth to third, and so Tom, Ola and Per each go down one. The last table has no rows, for
  // the case of a list nobody is on yet.
  view.tables = {
      Table("BULLET", Counter::kCalls, TableKind::kAllTime,
            {{kOla, 4812, kSame},
             {kBjorn, 2203, Up(1)},
             {kAse, 2199, Down(1)},
             {kTom, 1710, kSame},
             {kLars, 1388, Up(2)},
             {kSigne, 1385, Down(1)},
             {kMaria, 1201, Down(1)},
             {kKari, 1150, kNew}}),
      Table("BULLET", Counter::kCalls, TableKind::kSinceReset,
            {{kBjorn, 412, kSame},
             {kAse, 398, kSame},
             {kKari, 260, Up(3)},
             {kTom, 250, Down(1)},
             {kOla, 249, Down(1)},
             {kPer, 201, Down(1)},
             {kEva, 12, kNew}}),
      Table("UPLOADS", Counter::kUploads, TableKind::kAllTime,
            {{kSigne, 931, kSame},
             {kTom, 604, Up(1)},
             {kLars, 598, Down(1)},
             {kBjorn, 77, kSame},
             {kAse, 12, kSame}}),
      Table("UPLOADS", Counter::kUploads, TableKind::kSinceReset,
            {{kTom, 31, Up(1)}, {kSigne, 30, Down(1)}, {kKari, 4, kNew}}),
      Table("TIMETOP", Counter::kTimeOnLine, TableKind::kAllTime,
            {{kOla, 61337, kSame},
             {kAse, 30421, Up(1)},
             {kMaria, 30399, Down(1)},
             {kPer, 9001, kSame},
             {kEva, 59, kNew}}),
      Table("TIMETOP", Counter::kTimeOnLine, TableKind::kSinceReset, {}),
  };

  const std::vector<RunTime> nights = Nights();
  // Running totals before the first night; each pass adds a night's growth and stores the new sum.
  std::int32_t calls = 52000;
  std::int32_t uploads = 3100;
  std::int32_t minutes = 480000;
  for (std::size_t i = 0; i < nights.size(); ++i) {
    // The night's index drives the remainders below, which vary the growth from night to night yet
    // give the same figures in each run.
    const auto n = static_cast<std::int32_t>(i);
    // A user deleted on 30 November takes their calls with them: the sum falls.
    calls += nights[i].month == 11 && nights[i].day == 30 ? -60 : 38 + (n * 17) % 29;
    // From 0 to 4 uploads a night, so some nights, the first among them, leave the sum unchanged.
    uploads += (n * 7) % 5;
    minutes += 900 + (n * 53) % 400;
    model::NightTotals night;
    night.time = nights[i];
    night.totals.ranked_count = calls;
    // The calls and uploads at the reset stay fixed, so the count since then can be had by
    // subtraction: 52038 - 50000 = 2038 calls on the first night.
    night.totals.ranked_count_at_reset = 50000;
    night.totals.counter_b = uploads;
    night.totals.counter_b_at_reset = 3000;
    night.totals.online_minutes = minutes;
    // Equal to the running total, so no minutes have passed since the reset on any night, in
    // keeping with the empty TIMETOP table above.
    night.totals.online_minutes_at_reset = minutes;
    view.nights.push_back(night);
    // The race is drawn over December alone, so this list has to be complete before Race is
    // called.
    if (nights[i].month == 12) view.month_nights.push_back(nights[i]);
  }
  view.month_race = Race(view.month_nights);

  // The month's calls table: the race's five, then three who ran behind them.
  const std::vector<Movement> month_moves = {kSame, kSame,   kSame, kSame,
                                             Up(1), Down(1), kNew,  kSame};
  std::vector<std::pair<std::string, std::int32_t>> month_values;
  for (const model::RaceLine& line : view.month_race) {
    // Only the last night counts for the table, and a runner with no value on it would be left
    // out. back() needs at least one night in the month.
    if (line.values.back()) month_values.emplace_back(line.name.str(), *line.values.back());
  }
  // The table's order follows the values even if the steps in Race are changed; a tie keeps the
  // order of the runners.
  std::stable_sort(month_values.begin(), month_values.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  // Added after the sort, so these must stay in falling order and below the last runner: 52 is
  // under Per's 69.
  month_values.emplace_back(kLars, 52);
  month_values.emplace_back(kEva, 12);
  month_values.emplace_back(kMaria, 9);
  RunTable month_calls;
  month_calls.list = "BULLET";
  month_calls.kind = TableKind::kMonth;
  // Five runners and three more make eight places, one for each movement in the list. Per's step
  // up and Lars's step down are one exchange of fifth and sixth place.
  for (std::size_t i = 0; i < month_values.size(); ++i) {
    month_calls.places[i] = {model::TopName(month_values[i].first), month_values[i].second};
    month_calls.movement[i] = month_moves[i % month_moves.size()];
  }

  // Open periods all end at the view's own time. A week is named by its first day, a month and a
  // year by their number. The year starts on 15 November because the history does.
  view.open = {
      Standings(model::PeriodKind::kWeek, "2026-12-21", At(2026, 12, 21), view.time, 201, 7, 3120,
                {Table("BULLET", Counter::kCalls, TableKind::kWeek,
                       {{kBjorn, 44, kSame}, {kTom, 20, Up(1)}, {kAse, 12, Down(1)}}),
                 Table("UPLOADS", Counter::kUploads, TableKind::kWeek, {{kTom, 3, kNew}}),
                 Table("TIMETOP", Counter::kTimeOnLine, TableKind::kWeek,
                       {{kOla, 610, kSame}, {kPer, 130, kSame}})}),
      Standings(model::PeriodKind::kMonth, "2026-12", At(2026, 12, 1), view.time, 1175, 46, 25410,
                {month_calls,
                 Table("UPLOADS", Counter::kUploads, TableKind::kMonth,
                       {{kTom, 18, kSame}, {kSigne, 15, kSame}, {kKari, 4, kSame}}),
                 Table("TIMETOP", Counter::kTimeOnLine, TableKind::kMonth,
                       {{kOla, 2410, kSame}, {kAse, 1290, Up(1)}, {kPer, 1277, Down(1)}})}),
      Standings(model::PeriodKind::kYear, "2026", At(2026, 11, 15), view.time, 1850, 71, 39200,
                {Table("BULLET", Counter::kCalls, TableKind::kYear,
                       {{kBjorn, 301, kSame},
                        {kAse, 290, kSame},
                        {kTom, 181, Up(1)},
                        {kKari, 180, Down(1)}}),
                 Table("UPLOADS", Counter::kUploads, TableKind::kYear, {{kTom, 27, kSame}}),
                 Table("TIMETOP", Counter::kTimeOnLine, TableKind::kYear, {{kOla, 3900, kSame}})}),
  };
  // The last closed week and month. The week's uploads table is there but has no rows, while the
  // week before, further down, has no such table at all: two different cases for a reader of the
  // view.
  view.last_closed = {
      Standings(model::PeriodKind::kWeek, "2026-12-14", At(2026, 12, 14), At(2026, 12, 20), 380, 12,
                6900,
                {Table("BULLET", Counter::kCalls, TableKind::kWeek,
                       {{kBjorn, 77, Up(1)}, {kAse, 60, Down(1)}, {kKari, 42, kSame}}),
                 Table("UPLOADS", Counter::kUploads, TableKind::kWeek, {}),
                 Table("TIMETOP", Counter::kTimeOnLine, TableKind::kWeek, {{kOla, 700, kSame}})}),
      Standings(model::PeriodKind::kMonth, "2026-11", At(2026, 11, 15), At(2026, 11, 30), 675, 25,
                13790,
                {Table("BULLET", Counter::kCalls, TableKind::kMonth,
                       {{kAse, 120, kSame}, {kTom, 98, kSame}, {kBjorn, 97, kSame}}),
                 Table("UPLOADS", Counter::kUploads, TableKind::kMonth,
                       {{kSigne, 9, kSame}, {kTom, 8, kSame}}),
                 Table("TIMETOP", Counter::kTimeOnLine, TableKind::kMonth,
                       {{kOla, 1490, kSame}, {kMaria, 800, kSame}, {kAse, 799, kSame}})}),
  };

  // The closed weeks and months the feed tells of, newest first: Bjørn is the new number one
  // of the calls in the week of 14 December (the history knows both users), the others keep
  // theirs; the week before has no table of uploads yet.
  view.closed = {view.last_closed[0], view.last_closed[1]};
  // The numbers stand for the users in the order of the rows: Bjørn 2, Åse 1, Kari 3. The week
  // before must use the same ones, as they are what shows that first place went from 1 to 2. Only
  // the copy in closed is changed, not last_closed.
  view.closed[0].tables[0].users = {2, 1, 3};
  model::PeriodStandings week_before = Standings(
      model::PeriodKind::kWeek, "2026-12-07", At(2026, 12, 7), At(2026, 12, 13), 350, 9, 6000,
      {Table("BULLET", Counter::kCalls, TableKind::kWeek,
             {{kAse, 70, kSame}, {kBjorn, 66, kSame}, {kKari, 40, kNew}}),
       Table("TIMETOP", Counter::kTimeOnLine, TableKind::kWeek, {{kOla, 650, kSame}})});
  week_before.tables[0].users = {1, 2, 3};
  // Put between the two, which gives the week of 14 December, the week of 7 December, then
  // November. The users are set first because the insert copies the standings.
  view.closed.insert(view.closed.begin() + 1, week_before);

  const auto fame = [](Counter counter, const char* list, std::uint8_t place, const char* name,
                       std::int32_t value) {
    return model::FameEntry{
        model::PeriodKind::kMonth, "2026-11", list, counter, place, name, value};
  };
  // These repeat the names and values of November's tables in last_closed, so a change to one has
  // to be made in the other.
  view.fame = {
      fame(Counter::kCalls, "BULLET", 1, kAse, 120),
      fame(Counter::kCalls, "BULLET", 2, kTom, 98),
      fame(Counter::kCalls, "BULLET", 3, kBjorn, 97),
      fame(Counter::kUploads, "UPLOADS", 1, kSigne, 9),
      fame(Counter::kUploads, "UPLOADS", 2, kTom, 8),
      fame(Counter::kTimeOnLine, "TIMETOP", 1, kOla, 1490),
      fame(Counter::kTimeOnLine, "TIMETOP", 2, kMaria, 800),
      fame(Counter::kTimeOnLine, "TIMETOP", 3, kAse, 799),
  };
  return view;
}

web::SiteTexts MonthTexts() {
  web::SiteTexts texts;
  texts.title = "Nordlys BBS \u2013 TOP lists";
  // Shortly after the last night's run, which is at 4:15:00 on the same day.
  texts.made = {2026, 12, 24, 4, 16, 2};
  // Central European time: an hour ahead of UTC in winter.
  texts.utc_offset_minutes = [](const model::RunTime&) { return 60; };
  texts.figures = true;

  web::PageLanguage english;
  english.letter = "E";
  english.captions = {{"BULLET", "Calls"}, {"UPLOADS", "Uploads"}};  // TIMETOP: the counter's name
  english.bulletins = {{"BULLET", "Velmoran BBS - all-time top ten",
                        ReadSourceFile("tests/golden/snapshots/end_to_end_include.GRE.ans")}};

  web::PageLanguage norwegian;
  norwegian.letter = "N";
  norwegian.lang = "nb";
  // The sample board's Norwegian words, as its settings give them.
  const auto settings =
      input::ParseSettings(ReadSourceFile("examples/board/velmoran.toml"), "velmoran.toml",
                           "BULLET", [](std::string_view name) { return std::string(name); });
  for (const model::WebLanguage& language : std::get<model::Settings>(settings).web->languages) {
    // Only the language with the letter N is taken over; the English page keeps the words a new
    // PageLanguage has.
    if (language.letter != norwegian.letter) continue;
    // The name is set before the listed words, so an entry for the same word in the settings would
    // replace it.
    norwegian.words.Set(model::Word::kLanguageName, language.lang);
    for (const auto& [word, text] : language.words) norwegian.words.Set(word, text);
  }
  norwegian.captions = {{"BULLET", "Anrop"}, {"UPLOADS", "Lagt ut"}};
  norwegian.bulletins = {{"BULLET", "Velmoran BBS - æreslisten",
                          ReadSourceFile("tests/golden/snapshots/end_to_end_include.GRN.ans")}};
  texts.languages = {english, norwegian};
  return texts;
}

}  // namespace web_fixture
