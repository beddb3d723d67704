// SPDX-License-Identifier: MIT
// The night's record, in one transaction: a run of the same day forgotten, then tonight's run,
// its tables, who changed among the users and the roster parts that moved, a seventh of the
// users' state brought up to the base run, the periods, the hall of fame, and the seal.
#include <sqlite3.h>

#include <map>

#include "history/internal/sqlite_history.h"
#include "history/internal/text.h"
#include "history/periods.h"

namespace history::internal {

using dosenv::StopKind;

namespace {

std::string_view Utf8IfNeeded(std::string_view text, std::string& buffer) {
  if (IsAscii(text)) return text;
  buffer = Utf8(text);
  return buffer;
}

}  // namespace

void SqliteHistory::StartRecording() {
  store_.CloseBlobs();
  store_.Exec("COMMIT", Phase::kReading);  // the reading's transaction
  store_.Exec("BEGIN IMMEDIATE", Phase::kWriting);
  // Another run may have recorded since this one opened the history.
  const std::int64_t latest =
      store_.Scalar("SELECT max(id) FROM runs", nullptr, 0, Phase::kWriting);
  if (latest != (last_ ? std::int64_t{last_->id} : 0)) {
    store_.Exec("ROLLBACK", Phase::kWriting);
    store_.Fail(StopKind::kHistoryNotWritten, "another run recorded a night since this one began");
  }
}

// A run of tonight's day goes whole: tonight is the day's night.
void SqliteHistory::ForgetReplacedRun() {
  if (!replaced_) return;
  const std::int64_t run = *replaced_;
  for (const char* sql :
       {"DELETE FROM places WHERE run = ?1", "DELETE FROM run_boards WHERE run = ?1",
        "DELETE FROM changes WHERE run = ?1", "DELETE FROM roster WHERE run = ?1",
        // A first night's state is as of that night; no later run's is.
        "DELETE FROM state WHERE run = ?1", "DELETE FROM fame WHERE run = ?1",
        "DELETE FROM periods WHERE first_run = ?1", "DELETE FROM users WHERE first_run = ?1",
        "DELETE FROM runs WHERE id = ?1"}) {
    Statement s = store_.Prepare(sql, Phase::kWriting);
    s.Bind(1, run);
    store_.Run(s, Phase::kWriting);
  }
  Statement s =
      store_.Prepare("UPDATE periods SET last_run = ?2 WHERE last_run = ?1", Phase::kWriting);
  s.Bind(1, run).Bind(2, std::int64_t{base_ ? base_->id : 0});
  store_.Run(s, Phase::kWriting);
}

void SqliteHistory::RecordRun(const Tonight& tonight) {
  Statement s = store_.Prepare(
      std::string("INSERT INTO runs (") + kRunColumns +
          ", utc_offset, reset_date, users) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
          "?, ?, ?, ?)",
      Phase::kWriting);
  s.Bind(1, std::int64_t{tonight_}).Bind(2, TimeText(now_.local)).Bind(3, now_.utc);
  for (std::size_t k = 0; k < kKinds; ++k) s.Bind(static_cast<int>(4 + k), tonight_periods_[k]);
  for (std::size_t f = 0; f < kTotalsColumns.size(); ++f) {
    s.Bind(static_cast<int>(7 + f), std::int64_t{tonight.totals.*kTotalsColumns[f]});
  }
  s.Bind(17, std::int64_t{now_.utc_offset}).Bind(18, ResetDateText(tonight.reset_date));
  s.Bind(19, std::int64_t{night_->users()});
  store_.Run(s, Phase::kWriting);
}

void SqliteHistory::RecordTables(const model::HistoryView& view) {
  // A table and a name get their number once, when first seen.
  Statement add_board = store_.Prepare(
      "INSERT OR IGNORE INTO boards (list, counter, kind) VALUES (?, ?, ?)", Phase::kWriting);
  Statement board_id = store_.Prepare(
      "SELECT id FROM boards WHERE list = ? AND counter = ? AND kind = ?", Phase::kWriting);
  Statement add_name =
      store_.Prepare("INSERT OR IGNORE INTO names (name) VALUES (?)", Phase::kWriting);
  Statement name_id = store_.Prepare("SELECT id FROM names WHERE name = ?", Phase::kWriting);
  Statement shown =
      store_.Prepare("INSERT INTO run_boards (run, board) VALUES (?, ?)", Phase::kWriting);
  Statement place = store_.Prepare(
      "INSERT INTO places (run, board, place, user, name, value) VALUES (?, ?, ?, ?, ?, ?)",
      Phase::kWriting);
  const auto id_of = [&](Statement& select) {
    if (select.Step() != SQLITE_ROW) store_.WriteFailed();
    const std::int64_t id = select.Int(0);
    select.Reset();
    return id;
  };
  std::map<std::string, std::int64_t> names;
  std::string buffer;
  const auto insert = [&](const model::RunTable& table) {
    const std::string list = Utf8(table.list);
    const std::string_view counter = model::CounterName(table.counter);
    const std::string_view kind = TableKindName(table.kind);
    add_board.Bind(1, list).Bind(2, counter).Bind(3, kind);
    store_.Run(add_board, Phase::kWriting);
    board_id.Bind(1, list).Bind(2, counter).Bind(3, kind);
    const std::int64_t board = id_of(board_id);
    shown.Bind(1, std::int64_t{tonight_}).Bind(2, board);
    store_.Run(shown, Phase::kWriting);
    for (std::size_t at = 0; at < model::kTopPlaces; ++at) {
      if (!model::HoldsUser(table.places[at])) continue;
      const std::string name(Utf8IfNeeded(table.places[at].name.view(), buffer));
      auto known = names.find(name);
      if (known == names.end()) {
        add_name.Bind(1, name);
        store_.Run(add_name, Phase::kWriting);
        name_id.Bind(1, name);
        known = names.emplace(name, id_of(name_id)).first;
      }
      place.Bind(1, std::int64_t{tonight_})
          .Bind(2, board)
          .Bind(3, static_cast<std::int64_t>(at + 1));
      place.Bind(4, table.users[at]).Bind(5, known->second);
      place.Bind(6, std::int64_t{table.places[at].value});
      store_.Run(place, Phase::kWriting);
    }
  };
  for (const model::RunTable& table : view.tables) insert(table);
  for (const model::PeriodStandings& period : view.open) {
    for (const model::RunTable& table : period.tables) insert(table);
  }
}

void SqliteHistory::RecordUsers() {
  Statement add =
      store_.Prepare("INSERT INTO users (id, name, first_run) VALUES (?, ?, ?)", Phase::kWriting);
  const NightUsers::NamedUsers& new_users = night_->new_users();
  for (std::size_t i = 0; i < new_users.size(); ++i) {
    add.Bind(1, std::int64_t{new_users.id(i)}).Bind(2, Utf8(new_users.name(i)));
    add.Bind(3, std::int64_t{tonight_});
    store_.Run(add, Phase::kWriting);
  }
  Statement rename = store_.Prepare("UPDATE users SET name = ? WHERE id = ?", Phase::kWriting);
  const NightUsers::NamedUsers& renamed = night_->renamed();
  for (std::size_t i = 0; i < renamed.size(); ++i) {
    rename.Bind(1, Utf8(renamed.name(i))).Bind(2, std::int64_t{renamed.id(i)});
    store_.Run(rename, Phase::kWriting);
  }
  // The hall of fame keeps the names its places were won under; the identity goes.
  Statement drop = store_.Prepare(
      "DELETE FROM users WHERE id = ?1 AND NOT EXISTS (SELECT 1 FROM fame WHERE user = ?1)",
      Phase::kWriting);
  for (const std::uint32_t id : night_->dropped()) {
    drop.Bind(1, std::int64_t{id});
    store_.Run(drop, Phase::kWriting);
  }
  if (night_->changes().empty()) return;
  if (!base_ && night_->all_new()) {
    RecordFirstState();
    return;
  }
  std::vector<std::pair<std::int64_t, std::string>> parts;
  for (const auto& [part, list] : night_->changes())
    parts.emplace_back(part, EncodeChanges(list, part));
  // A big night's changes are megabytes: SQLite reads them where they are.
  const std::string blob = EncodeRunChanges(parts);
  parts.clear();
  Statement changes =
      store_.Prepare("INSERT INTO changes (run, data) VALUES (?, ?)", Phase::kWriting);
  changes.Bind(1, std::int64_t{tonight_}).BindKeptBlob(2, blob);
  store_.Run(changes, Phase::kWriting);
}

// A first night's users are all new: their state is written as of tonight at once, so that the
// nights after have no changes of tonight's to read, and no part to bring up to tonight. (A
// night without a base whose roster is older, after every night was forgotten, records its
// changes as any night does.)
void SqliteHistory::RecordFirstState() {
  Statement put = store_.Prepare("INSERT OR REPLACE INTO state (part, run, data) VALUES (?, ?, ?)",
                                 Phase::kWriting);
  for (const auto& [part, changes] : night_->changes()) {
    StatePart state{.as_of = tonight_, .first_runs = first_runs_, .users = {}};
    state.users.reserve(changes.size());
    for (const Change& change : changes) {
      UserState user{.id = change.id};
      if (ApplyChange(user, change, tonight_, first_runs_)) state.users.push_back(user);
    }
    put.Bind(1, part).Bind(2, std::int64_t{tonight_}).BindBlob(3, EncodeState(state, part));
    store_.Run(put, Phase::kWriting);
  }
}

void SqliteHistory::RecordRoster() {
  Statement add =
      store_.Prepare("INSERT INTO roster (part, run, data) VALUES (?, ?, ?)", Phase::kWriting);
  for (const auto& [part, bytes] : night_->roster_parts()) {
    add.Bind(1, part).Bind(2, std::int64_t{tonight_}).BindBlob(3, bytes);
    store_.Run(add, Phase::kWriting);
  }
  if (!base_) return;
  // A part's roster as of the base run stays beside tonight's, should a later run of tonight's
  // day replace tonight; older ones go.
  Statement drop = store_.Prepare(
      "DELETE FROM roster WHERE run < (SELECT max(r.run) FROM roster r WHERE r.part = "
      "roster.part AND r.run <= ?)",
      Phase::kWriting);
  drop.Bind(1, std::int64_t{base_->id});
  store_.Run(drop, Phase::kWriting);
}

// A seventh of the parts of the users' state, in turn, taken up to the base run; the changes
// no part needs any more (up to the oldest part's run) let go, a run's at once. Tonight's own
// changes stay, should a later run of the day replace tonight.
void SqliteHistory::FoldState() {
  if (!base_) return;
  StateReader& reader = night_->state();
  constexpr std::int64_t kFoldEvery = NightUsers::kFoldEvery;
  // The part's new version goes in beside the old, which goes after: the old one's pages are
  // freed, the new one's are new, and neither is copied into the journal first.
  Statement put = store_.Prepare("INSERT OR REPLACE INTO state (part, run, data) VALUES (?, ?, ?)",
                                 Phase::kWriting);
  // A version that no run since has changed holds as of the base run too: only its run moves,
  // its bytes stay where they are.
  Statement holds =
      store_.Prepare("UPDATE state SET run = ? WHERE part = ? AND run = ?", Phase::kWriting);
  Statement older = store_.Prepare("DELETE FROM state WHERE part = ? AND run < ?", Phase::kWriting);
  const std::int64_t parts = PartOf(night_->next_id() - 1) + 1;
  const std::int64_t base = base_->id;
  for (std::int64_t part = tonight_ % kFoldEvery; part < parts; part += kFoldEvery) {
    StateOfPart read = reader.TakePart(part);
    const bool empty = read.users.empty();
    if (read.as_stored && read.stored_run && !empty) {
      if (*read.stored_run < base) {
        holds.Bind(1, base).Bind(2, part).Bind(3, *read.stored_run);
        store_.Run(holds, Phase::kWriting);
      }
    } else if (!empty) {
      const StatePart state{
          .as_of = base_->id, .first_runs = first_runs_, .users = std::move(read.users)};
      put.Bind(1, part).Bind(2, base).BindBlob(3, EncodeState(state, part));
      store_.Run(put, Phase::kWriting);
    }
    // Without users the part's older versions go, and none takes their place.
    older.Bind(1, part).Bind(2, empty ? base + 1 : base);
    store_.Run(older, Phase::kWriting);
  }
  // Every part has been taken up to a run after those of the week before: a part is folded a
  // night in seven, and a new one its first seven nights at the latest.
  Statement done = store_.Prepare(
      "DELETE FROM changes WHERE run <= min(?, (SELECT ifnull(min(latest), 0) FROM "
      "(SELECT max(run) AS latest FROM state GROUP BY part)))",
      Phase::kWriting);
  done.Bind(1, std::int64_t{tonight_} - 1 - kFoldEvery);
  store_.Run(done, Phase::kWriting);
}

void SqliteHistory::RecordPeriods() {
  Statement update = store_.Prepare(
      "UPDATE periods SET last_run = ?, calls = ?, messages = ?, uploads = ?, downloads = ?, "
      "minutes = ? WHERE kind = ? AND id = ?",
      Phase::kWriting);
  Statement insert = store_.Prepare(
      "INSERT INTO periods (kind, id, first_run, last_run, calls, messages, uploads, downloads, "
      "minutes) VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0)",
      Phase::kWriting);
  for (std::size_t k = 0; k < kKinds; ++k) {
    const std::string_view kind = PeriodKindName(model::kPeriodKinds[k]);
    if (continuing_[k]) {
      update.Bind(1, std::int64_t{tonight_});
      const Growth& growth = night_->growth()[k];
      for (std::size_t c = 0; c < growth.size(); ++c) {
        update.Bind(static_cast<int>(2 + c), std::int64_t{growth[c]});
      }
      update.Bind(7, kind).Bind(8, tonight_periods_[k]);
      store_.Run(update, Phase::kWriting);
    } else {
      insert.Bind(1, kind).Bind(2, tonight_periods_[k]).Bind(3, std::int64_t{tonight_});
      insert.Bind(4, std::int64_t{tonight_});
      store_.Run(insert, Phase::kWriting);
    }
  }
}

void SqliteHistory::RecordFame(const model::HistoryView& view) {
  Statement s = store_.Prepare(
      "INSERT INTO fame (kind, period, list, counter, place, user, name, value, run) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      Phase::kWriting);
  for (std::size_t f = fame_.size(); f < view.fame.size(); ++f) {
    const model::FameEntry& entry = view.fame[f];
    s.Bind(1, PeriodKindName(entry.kind)).Bind(2, entry.period).Bind(3, Utf8(entry.list));
    s.Bind(4, model::CounterName(entry.counter)).Bind(5, std::int64_t{entry.place});
    s.Bind(6, entry.user).Bind(7, Utf8(entry.name)).Bind(8, std::int64_t{entry.value});
    s.Bind(9, std::int64_t{tonight_});
    store_.Run(s, Phase::kWriting);
  }
}

// The counter the header will hold once this transaction commits, and the next identity.
void SqliteHistory::Seal(std::uint32_t counter) {
  Statement s = store_.Prepare("UPDATE seal SET counter = ?, next_user = ?", Phase::kWriting);
  s.Bind(1, std::int64_t{static_cast<std::uint32_t>(counter + 1)});
  s.Bind(2, std::int64_t{night_->next_id()});
  store_.Run(s, Phase::kWriting);
}

void SqliteHistory::Write(const Tonight& tonight, const model::HistoryView& view) {
  StartRecording();
  const std::optional<std::uint32_t> counter = FileChangeCounter(store_.db());
  ForgetReplacedRun();
  RecordRun(tonight);
  RecordTables(view);
  RecordUsers();
  RecordRoster();
  FoldState();
  RecordPeriods();
  RecordFame(view);
  // Without the counter the seal cannot hold, and the next night checks the whole file.
  Seal(counter.value_or(0xFFFFFFFEu));
}

void SqliteHistory::Commit() { store_.Exec("COMMIT", Phase::kWriting); }

}  // namespace history::internal
