// SPDX-License-Identifier: MIT
// What the nightly history knows and hands on: the moments of runs, the periods they fall in,
// every night's tables with their movement, the hall of fame and the nightly totals. Shared by
// the history (which keeps it), the bulletins, the figures and the web page (which show it).
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/top_list.h"
#include "model/top_table.h"
#include "model/totals.h"

namespace model {

// A run's moment on the board's clock, local time, as the platform's clock reads it.
struct RunTime {
  std::uint16_t year = 1980;
  std::uint8_t month = 1;
  std::uint8_t day = 1;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  auto operator<=>(const RunTime&) const = default;
};

// A run's moment: the board's local time, and the instant it is, as seconds since 1970 UTC
// with the local time's offset from UTC, so that a night of a clock change is no clock going
// back.
struct RunMoment {
  RunTime local;
  std::int64_t utc = 0;
  std::int32_t utc_offset = 0;  // seconds east of UTC
};

inline constexpr std::array<PeriodKind, 3> kPeriodKinds = {PeriodKind::kWeek, PeriodKind::kMonth,
                                                           PeriodKind::kYear};
// Which table of a list: the two every list has, and one per period of a history.
enum class TableKind : std::uint8_t { kAllTime, kSinceReset, kWeek, kMonth, kYear };

// A place against the same place's name in the previous run's same table.
struct Movement {
  enum class Kind : std::uint8_t {
    kNone,  // an empty place, or no previous run
    kNew,   // the name was not in the previous table
    kUp,    // places: how many places up
    kDown,  // places: how many places down
    kSame,
  };
  Kind kind = Kind::kNone;
  std::int32_t places = 0;
  bool operator==(const Movement&) const = default;
};
using TableMovement = std::array<Movement, kTopPlaces>;

// One table of one run: the list it belongs to is known by its bulletin base name, upper-cased
// (the run's own bulletins are the list of parameter 2, counter calls).
struct RunTable {
  std::string list;
  Counter counter = Counter::kCalls;
  TableKind kind = TableKind::kAllTime;
  TopTable places;
  TableMovement movement;
  // Each place's user as the history knows him across nights (0 for an empty place, or where
  // the history does not tell): two places of one name are two users.
  std::array<std::int64_t, kTopPlaces> users{};
};

// A week, month or year as the history has seen it. The id names it: the week's first day
// "2026-12-21", the month "2026-12", the year "2026".
struct PeriodSpan {
  PeriodKind kind = PeriodKind::kWeek;
  std::string id;
  RunTime first_run;  // its growth counts from this run's counters
  RunTime last_run;
};

// A period's tables as its last run left them (a closed period: "last week"), or as they stand
// tonight (the open one). `growth` holds in its five count fields (ranked_count, counter_a, ...;
// the _at_reset ones stay 0) how much the board's users' counters grew over the period, each
// user's growth as the period tables count it: never below 0.
struct PeriodStandings {
  PeriodSpan span;
  Totals growth;
  std::vector<RunTable> tables;  // kind is the span's, one per list
};

// One of the top three of a closed month or year.
struct FameEntry {
  PeriodKind kind = PeriodKind::kMonth;  // kMonth or kYear
  std::string period;                    // the period's id
  std::string list;
  Counter counter = Counter::kCalls;
  std::uint8_t place = 1;  // 1 to 3
  TopName name;
  std::int32_t value = 0;
  std::int64_t user = 0;  // the history's identity of the user; 0 where it does not tell
};

struct NightTotals {
  RunTime time;
  Totals totals;
};

// One name's value on each night of this month, for the race chart: nullopt on a night the
// name was not in the month's table.
struct RaceLine {
  TopName name;
  std::vector<std::optional<std::int32_t>> values;
};

// Everything the bulletins, the figures and the web page show of the history after a run.
struct HistoryView {
  RunTime time;
  std::vector<RunTable> tables;              // tonight's, every list's all-time and since reset
  std::vector<PeriodStandings> open;         // this week, month, year (tonight's standings)
  std::vector<PeriodStandings> last_closed;  // last week, month, year, where there is one
  // The closed weeks and months, up to 12 of each, newest first (by their last run), each
  // with the tables it had: what the feed tells of.
  std::vector<PeriodStandings> closed;
  std::vector<FameEntry> fame;        // every closed month and year, oldest first
  std::vector<NightTotals> nights;    // the last 90 nights, oldest first, tonight last
  std::vector<RunTime> month_nights;  // this month's runs, oldest first
  std::vector<RaceLine> month_race;   // this month's top five of the list `race_list`
  std::string race_list;
};

}  // namespace model
