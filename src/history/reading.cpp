// SPDX-License-Identifier: MIT
// What a night reads of the history before the scan: where tonight stands among the runs (the
// base run it counts from, a run of the same day it replaces), its periods, the closed ones,
// the base run's tables, the hall of fame and the last nights.
#include <algorithm>

#include "history/internal/sqlite_history.h"
#include "history/internal/text.h"
#include "history/periods.h"

namespace history::internal {

using dosenv::StopKind;

// Reads from the history what tonight is measured against. ReadWhereTonightStands has to come
// first: it settles the last run, the base run, tonight's number and which periods go on or close,
// in members that the other readers use. ReadPeriods then loads the boards ahead of the closed
// periods and the base run's tables, since stored tables name their board by number. Without a
// base run, ReadPeriods, ReadFame and ReadNights return at once. The column list here serves the
// queries for whole runs, and ReadRun takes its columns by position.
const char* const kRunColumns =
    "id, time, utc, week, month, year, calls, calls_at_reset, messages, messages_at_reset, "
    "uploads, uploads_at_reset, downloads, downloads_at_reset, minutes, minutes_at_reset";

// In the order of the ten counter columns that end kRunColumns: ReadRun and RecordRun pair them by
// index, so a change to one list needs the same change to the other.
const std::array<std::int32_t model::Totals::*, 10> kTotalsColumns = {
    &model::Totals::ranked_count,   &model::Totals::ranked_count_at_reset,
    &model::Totals::counter_a,      &model::Totals::counter_a_at_reset,
    &model::Totals::counter_b,      &model::Totals::counter_b_at_reset,
    &model::Totals::counter_c,      &model::Totals::counter_c_at_reset,
    &model::Totals::online_minutes, &model::Totals::online_minutes_at_reset};

namespace {

constexpr std::size_t kNights = 90;
constexpr std::size_t kClosedKept = 12;  // weeks and months, for the feed
// The month's index in the arrays kept per period kind; it has to agree with the order of
// model::kPeriodKinds.
constexpr std::size_t kMonth = 1;
// An identity missing from USERS.DAT this long is forgotten.
constexpr std::int64_t kForgetAfterSeconds = std::int64_t{366} * 24 * 60 * 60;

bool SameDay(const model::RunTime& a, const model::RunTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

}  // namespace

// Expects a row selected with kRunColumns, with the columns in that order from 0.
RunRow SqliteHistory::ReadRun(const Statement& s) const {
  RunRow run;
  run.id = static_cast<std::uint32_t>(s.Int(0));
  const std::optional<model::RunTime> time = ParseTimeText(s.Text(1));
  // The time is dereferenced right after, so this relies on Fail not returning.
  if (!time)
    store_.Fail(StopKind::kHistoryDamaged, "run " + std::to_string(run.id) + " has no time");
  run.time = *time;
  run.utc = s.Int(2);
  for (std::size_t k = 0; k < kKinds; ++k)
    run.periods[k] = std::string(s.Text(static_cast<int>(3 + k)));
  // Six columns come before the totals, so entry 2, `counter_a`, is read from column 8,
  // "messages".
  for (std::size_t f = 0; f < kTotalsColumns.size(); ++f) {
    run.totals.*kTotalsColumns[f] = s.Int32(static_cast<int>(6 + f));
  }
  return run;
}

std::optional<RunRow> SqliteHistory::RunWithId(std::int64_t id) {
  std::optional<RunRow> run;
  store_.ForEachRow(
      std::string("SELECT ") + kRunColumns + " FROM runs WHERE id = ?",
      [&](Statement& s) { s.Bind(1, id); }, [&](const Statement& s) { run = ReadRun(s); });
  return run;
}

// If the last run is 41 and of today, 41 is replaced, the run before it becomes the base and
// tonight is 42. If it is of an earlier day, 41 itself is the base and tonight is again 42.
void SqliteHistory::ReadWhereTonightStands() {
  store_.ForEachRow(std::string("SELECT ") + kRunColumns + " FROM runs ORDER BY id DESC LIMIT 1",
                    nullptr, [&](const Statement& s) { last_ = ReadRun(s); });
  // Compared in UTC, so that a local clock set back for winter does not stop the run.
  // BaseOfNight's search needs the runs' instants to rise with their ids.
  if (last_ && now_.utc < last_->utc) {
    store_.Fail(StopKind::kHistoryClockBehind,
                "last run " + TimeText(last_->time) + ", this run " + TimeText(now_.local));
  }
  base_ = last_;
  if (last_ && SameDay(last_->time, now_.local)) {
    // One night a day: the day's last run is its night, and counts from the day before.
    replaced_ = last_->id;
    // Cleared before the query: if the replaced run is the first one, no row comes back and
    // tonight must be left without a base.
    base_.reset();
    store_.ForEachRow(
        std::string("SELECT ") + kRunColumns + " FROM runs WHERE id < ? ORDER BY id DESC LIMIT 1",
        [&](Statement& s) { s.Bind(1, std::int64_t{last_->id}); },
        [&](const Statement& s) { base_ = ReadRun(s); });
  }
  // A replaced run's number is not used again, so ids can have gaps.
  tonight_ = last_ ? last_->id + 1 : 1;
  next_user_ = static_cast<std::uint32_t>(store_.Scalar("SELECT next_user FROM seal", nullptr, 1));
  for (std::size_t k = 0; k < kKinds; ++k) {
    const model::PeriodKind kind = model::kPeriodKinds[k];
    tonight_periods_[k] = PeriodId(kind, now_.local, settings_.week_start);
    // Judged by the base run, not by the replaced one. From a base in 2026-11 to a night in
    // 2026-12 the month closes and the year goes on; without a base a period neither continues nor
    // closes.
    continuing_[k] = base_ && base_->periods[k] == tonight_periods_[k];
    closing_[k] = base_ && !continuing_[k];
    first_runs_[k] = tonight_;
    if (!continuing_[k]) continue;
    const std::int64_t first = store_.Scalar(
        "SELECT first_run FROM periods WHERE kind = ? AND id = ?",
        [&](Statement& s) { s.Bind(1, PeriodKindName(kind)).Bind(2, tonight_periods_[k]); }, -1);
    // The base run lies in a continuing period, so the period cannot have begun after it. The -1
    // for a missing row fails here as well.
    if (first < 1 || first > base_->id) {
      store_.Fail(StopKind::kHistoryDamaged, "period " + tonight_periods_[k] + " is missing");
    }
    first_runs_[k] = static_cast<std::uint32_t>(first);
    const std::optional<RunRow> run = RunWithId(first);
    if (!run)
      store_.Fail(StopKind::kHistoryDamaged,
                  "period " + tonight_periods_[k] + " names a missing run");
    first_times_[k] = run->time;
  }
}

void SqliteHistory::ReadBoards() {
  store_.ForEachRow("SELECT id, list, counter, kind FROM boards", nullptr, [&](const Statement& s) {
    const std::optional<model::Counter> counter = CounterNamed(s.Text(2));
    const std::optional<model::TableKind> kind = TableKindNamed(s.Text(3));
    // A board whose counter or kind has no known name is left out, and ReadTables then passes over
    // its tables.
    if (counter && kind) boards_[s.Int(0)] = TableKey{Cp865(s.Text(1)), *counter, *kind};
  });
}

StoredTables SqliteHistory::ReadTables(std::uint32_t run, std::optional<model::TableKind> kind) {
  StoredTables tables;
  // These pointers are held while further tables are added, so StoredTables must be a container
  // that leaves its entries in place.
  std::vector<std::pair<std::int64_t, StoredTable*>> shown;  // by board
  store_.ForEachRow(
      "SELECT board FROM run_boards WHERE run = ?",
      [&](Statement& s) { s.Bind(1, std::int64_t{run}); },
      [&](const Statement& s) {
        const auto board = boards_.find(s.Int(0));
        if (board == boards_.end() || (kind && std::get<2>(board->second) != *kind)) return;
        // The table is created here, before its places are read, so one that was shown with nobody
        // on it is still returned.
        shown.emplace_back(board->first, &tables[board->second]);
      });
  // Each table's places by the key of `places`, (run, board, place).
  for (const auto& board_and_table : shown) {
    const std::int64_t board = board_and_table.first;
    StoredTable* const table = board_and_table.second;
    store_.ForEachRow(
        "SELECT p.place, p.user, n.name, p.value FROM places p JOIN names n ON n.id = p.name "
        "WHERE p.run = ? AND p.board = ?",
        [&](Statement& s) { s.Bind(1, std::int64_t{run}).Bind(2, board); },
        [&](const Statement& s) {
          const std::int64_t place = s.Int(0);
          // Guards the array index below: place 1 goes to index 0, and a number outside the table
          // is skipped.
          if (place < 1 || place > static_cast<std::int64_t>(model::kTopPlaces)) return;
          const auto at = static_cast<std::size_t>(place - 1);
          table->places[at] = {model::TopName(Cp865(s.Text(2))), s.Int32(3), 0};
          table->users[at] = s.Int(1);
        });
  }
  return tables;
}

void SqliteHistory::ReadClosed(std::size_t k) {
  const model::PeriodKind kind = model::kPeriodKinds[k];
  // One closed year is enough, against twelve closed weeks and twelve closed months.
  const std::size_t wanted = kind == model::PeriodKind::kYear ? 1 : kClosedKept;
  // Tonight's own period is left out by its id, and a period that reaches past the base run by its
  // `last_run`. The newest come first, so the limit drops the oldest. The base run must exist,
  // which ReadPeriods sees to.
  store_.ForEachRow(
      "SELECT id, first_run, last_run, calls, messages, uploads, downloads, minutes FROM periods "
      "WHERE kind = ? AND id <> ? AND last_run <= ? ORDER BY last_run DESC LIMIT ?",
      [&](Statement& s) {
        s.Bind(1, PeriodKindName(kind)).Bind(2, tonight_periods_[k]);
        s.Bind(3, std::int64_t{base_->id}).Bind(4, static_cast<std::int64_t>(wanted));
      },
      [&](const Statement& s) {
        ClosedPeriod& closed = closed_[k].emplace_back();
        closed.span.kind = kind;
        closed.span.id = std::string(s.Text(0));
        closed.first_run = static_cast<std::uint32_t>(s.Int(1));
        closed.last_run = static_cast<std::uint32_t>(s.Int(2));
        closed.growth.ranked_count = s.Int32(3);
        closed.growth.counter_a = s.Int32(4);
        closed.growth.counter_b = s.Int32(5);
        closed.growth.counter_c = s.Int32(6);
        closed.growth.online_minutes = s.Int32(7);
      });
  for (ClosedPeriod& closed : closed_[k]) {
    const std::optional<RunRow> first = RunWithId(closed.first_run);
    const std::optional<RunRow> last = RunWithId(closed.last_run);
    if (!first || !last) {
      store_.Fail(StopKind::kHistoryDamaged, "period " + closed.span.id + " names a missing run");
    }
    closed.span.first_run = first->time;
    closed.span.last_run = last->time;
    // The standings recorded on a period's last run are its final ones, so only that run's tables
    // of this kind are read.
    closed.tables = ReadTables(closed.last_run, TableKindOf(kind));
  }
}

void SqliteHistory::ReadPeriods() {
  if (!base_) return;
  ReadBoards();
  for (std::size_t k = 0; k < kKinds; ++k) ReadClosed(k);
  previous_ = ReadTables(base_->id, std::nullopt);
  // In a new month there are no earlier runs to list.
  if (!continuing_[kMonth]) return;
  store_.ForEachRow(
      "SELECT id, time FROM runs WHERE month = ? AND id <= ? ORDER BY id",
      [&](Statement& s) { s.Bind(1, tonight_periods_[kMonth]).Bind(2, std::int64_t{base_->id}); },
      [&](const Statement& s) {
        if (const std::optional<model::RunTime> time = ParseTimeText(s.Text(1))) {
          month_runs_.emplace_back(static_cast<std::uint32_t>(s.Int(0)), *time);
        }
      });
}

void SqliteHistory::ReadFame() {
  if (!base_) return;
  // Entries recorded by a run that is being replaced lie past the base run and stay out.
  // RecordFame takes the entries of the view from `fame_.size()` on as new, so those read here
  // have to stand first in it.
  store_.ForEachRow(
      "SELECT kind, period, list, counter, place, user, name, value FROM fame WHERE run <= ? "
      "ORDER BY rowid",
      [&](Statement& s) { s.Bind(1, std::int64_t{base_->id}); },
      [&](const Statement& s) {
        const std::optional<model::Counter> counter = CounterNamed(s.Text(3));
        const std::int64_t place = s.Int(4);
        if (!counter || place < 1 || place > 3) return;
        fame_.push_back(
            {.kind = s.Text(0) == "year" ? model::PeriodKind::kYear : model::PeriodKind::kMonth,
             .period = std::string(s.Text(1)),
             .list = Cp865(s.Text(2)),
             .counter = *counter,
             .place = static_cast<std::uint8_t>(place),
             .name = model::TopName(Cp865(s.Text(6))),
             .value = s.Int32(7),
             .user = s.Int(5)});
      });
}

void SqliteHistory::ReadNights() {
  if (!base_) return;
  // The limit of 89 counts the base run and leaves one of the 90 nights for tonight.
  store_.ForEachRow(
      std::string("SELECT ") + kRunColumns + " FROM runs WHERE id <= ? ORDER BY id DESC LIMIT " +
          std::to_string(kNights - 1),
      [&](Statement& s) { s.Bind(1, std::int64_t{base_->id}); },
      [&](const Statement& s) {
        const RunRow run = ReadRun(s);
        nights_.push_back({run.time, run.totals});
      });
  // Selected newest first so that the limit keeps the latest nights, then turned round to run from
  // oldest to newest.
  std::reverse(nights_.begin(), nights_.end());
}

NightBase SqliteHistory::BaseOfNight() {
  NightBase night;
  night.base = base_ ? base_->id : 0;
  night.tonight = tonight_;
  night.first_runs = first_runs_;
  night.next_id = next_user_;
  // The first run within the year before tonight: whoever was last seen before it is forgotten.
  // Runs come in the order of their instants: found in a few looks at the key, however many.
  const std::int64_t since = now_.utc - kForgetAfterSeconds;
  // With runs 1, 2, 4 and 5, the first two too old, and tonight 6: 3 finds run 4, recent, so
  // `high` is 3; 2 is too old, so `low` is 3. The result may be an unused id, as here, and still
  // parts the old runs from the recent ones.
  std::int64_t low = 1;
  std::int64_t high = tonight_;  // a run at or after `since` is there, or tonight's
  while (low < high) {
    const std::int64_t middle = low + (high - low) / 2;
    const std::int64_t utc = store_.Scalar(
        "SELECT utc FROM runs WHERE id >= ? ORDER BY id LIMIT 1",
        [&](Statement& s) { s.Bind(1, middle); }, since);
    if (utc >= since) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  night.forget_before = static_cast<std::uint32_t>(low);
  return night;
}

}  // namespace history::internal
