// SPDX-License-Identifier: MIT
// The steps from each older schema to the next, taken one after the other in one transaction:
// a history of any version becomes this version's whole, or stays as it was.
#include <algorithm>
#include <map>
#include <optional>

#include "history/growth.h"
#include "history/internal/schema.h"
#include "history/internal/sqlite_history.h"
#include "history/internal/text.h"

namespace history::internal {

namespace {

// Version 3 kept the users' counters as rows, each holding from its run until the user's next
// row in `counters` or `gone`. Version 4 keeps them in parts: the roster of the last run's file
// (its users in the order they were first seen, which is the file's order but for records
// reused since) and each identity's counters and growth in the periods open at the last run.
class UsersOfVersion3 {
 public:
  explicit UsersOfVersion3(Store& store) : store_(store) {}

  void Read() {
    last_run_ = static_cast<std::uint32_t>(
        store_.Scalar("SELECT max(id) FROM runs_3", nullptr, 0, Phase::kWriting));
    if (last_run_ == 0) return;
    for (std::size_t k = 0; k < kKinds; ++k) {
      first_runs_[k] = static_cast<std::uint32_t>(store_.Scalar(
          "SELECT first_run FROM periods_3 WHERE kind = ? AND last_run = ?",
          [&](Statement& s) {
            s.Bind(1, k == 0 ? "week" : k == 1 ? "month" : "year").Bind(2, std::int64_t{last_run_});
          },
          last_run_, Phase::kWriting));
    }
    store_.ForEachRow(
        "SELECT id, name FROM users_3", nullptr,
        [&](const Statement& s) {
          names_[static_cast<std::uint32_t>(s.Int(0))] = Cp865(s.Text(1));
        },
        Phase::kWriting);
    // Each user's rows in the order of their runs: what held at each kept run is the latest
    // row up to it.
    std::uint32_t user = 0;
    Walk walk;
    store_.ForEachRow(
        "SELECT user, run, 0, calls, messages, uploads, downloads, minutes FROM counters "
        "UNION ALL SELECT user, run, 1, 0, 0, 0, 0, 0 FROM gone ORDER BY 1, 2, 3",
        nullptr,
        [&](const Statement& s) {
          const auto id = static_cast<std::uint32_t>(s.Int(0));
          if (id != user) {
            Settle(user, walk);
            user = id;
            walk = {};
          }
          const auto run = static_cast<std::uint32_t>(s.Int(1));
          const bool gone = s.Int(2) != 0;
          Counters counters{};
          for (std::size_t c = 0; c < counters.size(); ++c)
            counters[c] = s.Int32(static_cast<int>(3 + c));
          Take(walk, run, gone, counters);
        },
        Phase::kWriting);
    Settle(user, walk);
  }

  void Write() {
    if (last_run_ == 0) return;
    std::vector<RosterEntry> present;
    std::vector<RosterEntry> missing;
    for (const auto& [id, state] : states_) {
      const std::string& name = names_[id];
      if (state.present) {
        present.push_back({.id = id, .name = name, .last_seen = 0});
      } else {
        missing.push_back({.id = id, .name = name, .last_seen = state.last_seen});
      }
    }
    Statement roster =
        store_.Prepare("INSERT INTO roster (part, run, data) VALUES (?, ?, ?)", Phase::kWriting);
    for (std::size_t first = 0; first < present.size(); first += kPartSize) {
      const std::vector<RosterEntry> part(
          present.begin() + static_cast<std::ptrdiff_t>(first),
          present.begin() +
              static_cast<std::ptrdiff_t>(std::min(present.size(), first + kPartSize)));
      roster.Bind(1, static_cast<std::int64_t>(first / kPartSize)).Bind(2, std::int64_t{last_run_});
      roster.BindBlob(3, EncodeRoster(RosterPart(part)));
      store_.Run(roster, Phase::kWriting);
    }
    roster.Bind(1, kMissingPart)
        .Bind(2, std::int64_t{last_run_})
        .BindBlob(3, EncodeRoster(RosterPart(missing)));
    store_.Run(roster, Phase::kWriting);
    std::map<std::int64_t, StatePart> parts;
    for (const auto& [id, state] : states_) {
      StatePart& part = parts[PartOf(id)];
      part.as_of = last_run_;
      part.first_runs = first_runs_;
      part.users.push_back(state);
    }
    Statement put =
        store_.Prepare("INSERT INTO state (part, run, data) VALUES (?, ?, ?)", Phase::kWriting);
    for (const auto& [number, part] : parts) {
      put.Bind(1, number).Bind(2, std::int64_t{last_run_}).BindBlob(3, EncodeState(part, number));
      store_.Run(put, Phase::kWriting);
    }
    Statement users = store_.Prepare(
        "INSERT INTO users (id, name, first_run) SELECT id, name, 0 FROM users_3 "
        "WHERE id = ?",
        Phase::kWriting);
    for (const auto& [id, state] : states_) {
      users.Bind(1, std::int64_t{id});
      store_.Run(users, Phase::kWriting);
    }
  }

  std::uint32_t next_user() const { return names_.empty() ? 1 : names_.rbegin()->first + 1; }

 private:
  // One user's rows so far: the latest at or before each kept run.
  struct Held {
    bool any = false;
    bool gone = false;
    Counters counters{};
  };
  struct Walk {
    // His counters at each period's first run, or the last before it when he was missing then.
    std::array<std::optional<Counters>, kKinds> at_first{};
    Held at_last;
    std::uint32_t last_counters_run = 0;
    std::uint32_t gone_run = 0;
    Counters last_counters{};
  };

  void Take(Walk& walk, std::uint32_t run, bool gone, const Counters& counters) {
    const Held held{.any = true, .gone = gone, .counters = counters};
    for (std::size_t k = 0; k < kKinds; ++k) {
      if (run <= first_runs_[k] && !gone) walk.at_first[k] = counters;
    }
    if (run <= last_run_) walk.at_last = held;
    if (gone) {
      walk.gone_run = run;
    } else {
      walk.last_counters = counters;
      walk.last_counters_run = run;
    }
  }

  void Settle(std::uint32_t id, const Walk& walk) {
    if (id == 0 || walk.last_counters_run == 0) return;
    UserState state;
    state.id = id;
    state.present = walk.at_last.any && !walk.at_last.gone;
    state.last = walk.last_counters;
    state.last_seen = state.present ? last_run_ : std::max(walk.gone_run, 1u) - 1;
    // As this version counts: what his counters grew by since the period's first run, from
    // where they were when he went missing before it, or from nothing for one who came since.
    for (std::size_t k = 0; k < kKinds; ++k) {
      const std::optional<Counters>& base = walk.at_first[k];
      state.growth[k] = base ? Grown({}, *base, state.last) : FromNothing(state.last);
    }
    states_[id] = state;
  }

  Store& store_;
  std::uint32_t last_run_ = 0;
  FirstRuns first_runs_{};
  std::map<std::uint32_t, std::string> names_;
  std::map<std::uint32_t, UserState> states_;
};

// Version 4: the columns in the SysOp's words, real instants, the places' users, the tables
// each run had, the periods' growth, and the users in parts. Every table is made anew as this
// version makes it and filled from the old one.
void ToVersion4(Store& store) {
  for (const char* sql :
       {"DROP VIEW tables", "ALTER TABLE runs RENAME TO runs_3",
        "ALTER TABLE boards RENAME TO boards_3", "ALTER TABLE names RENAME TO names_3",
        "ALTER TABLE places RENAME TO places_3", "ALTER TABLE users RENAME TO users_3",
        "ALTER TABLE periods RENAME TO periods_3", "ALTER TABLE fame RENAME TO fame_3"}) {
    store.Exec(sql, Phase::kWriting);
  }
  store.Exec(kSchema, Phase::kWriting);
  // The runs' local times as instants by the time zone of tonight's run: the best the old
  // text can tell.
  store.Exec(R"(
INSERT INTO runs (id, time, utc, utc_offset, reset_date, week, month, year, users, calls,
                  calls_at_reset, messages, messages_at_reset, uploads, uploads_at_reset,
                  downloads, downloads_at_reset, minutes, minutes_at_reset)
SELECT id, time, CAST(strftime('%s', time, 'utc') AS INTEGER),
       CAST(strftime('%s', time) AS INTEGER) - CAST(strftime('%s', time, 'utc') AS INTEGER),
       reset_date, week, month, year, users, ranked_count, ranked_count_at_reset, counter_a,
       counter_a_at_reset, counter_b, counter_b_at_reset, counter_c, counter_c_at_reset,
       online_minutes, online_minutes_at_reset FROM runs_3;
INSERT INTO boards SELECT * FROM boards_3;
INSERT INTO names SELECT * FROM names_3;
INSERT INTO places (run, board, place, user, name, value)
  SELECT run, board, place, 0, name, value FROM places_3;
INSERT INTO run_boards SELECT DISTINCT run, board FROM places;
INSERT INTO periods (kind, id, first_run, last_run, calls, messages, uploads, downloads, minutes)
  SELECT p.kind, p.id, p.first_run, p.last_run, max(0, l.calls - f.calls),
         max(0, l.messages - f.messages), max(0, l.uploads - f.uploads),
         max(0, l.downloads - f.downloads), max(0, l.minutes - f.minutes)
  FROM periods_3 p JOIN runs f ON f.id = p.first_run JOIN runs l ON l.id = p.last_run;
INSERT INTO fame (kind, period, list, counter, place, user, name, value, run)
  SELECT f.kind, f.period, f.list, f.counter, f.place, 0, f.name, f.value,
         ifnull((SELECT min(r.id) FROM runs r JOIN periods p ON p.kind = f.kind AND p.id = f.period
                 WHERE r.id > p.last_run), 0)
  FROM fame_3 f ORDER BY f.rowid;
)",
             Phase::kWriting);
  UsersOfVersion3 users(store);
  users.Read();
  users.Write();
  Statement seal =
      store.Prepare("INSERT INTO seal (counter, next_user) VALUES (0, ?)", Phase::kWriting);
  seal.Bind(1, std::int64_t{users.next_user()});
  store.Run(seal, Phase::kWriting);
  for (const char* sql : {"DROP TABLE runs_3", "DROP TABLE boards_3", "DROP TABLE names_3",
                          "DROP TABLE places_3", "DROP TABLE users_3", "DROP TABLE periods_3",
                          "DROP TABLE fame_3", "DROP TABLE counters", "DROP TABLE gone"}) {
    store.Exec(sql, Phase::kWriting);
  }
}

struct MigrationStep {
  std::int64_t from;
  void (*run)(Store&);
};

const MigrationStep kSteps[] = {
    // Version 2 adds the hall of fame, from the closed months and years the runs hold.
    {1,
     [](Store& store) {
       store.Exec(kFameTable, Phase::kWriting);
       store.Exec(kFillFame, Phase::kWriting);
     }},
    // Version 3 marks who was missing from a kept run.
    {2,
     [](Store& store) {
       store.Exec(kGoneTable, Phase::kWriting);
       store.Exec(kFillGone, Phase::kWriting);
     }},
    {3, ToVersion4},
};

}  // namespace

void SqliteHistory::Migrate() {
  store_.Exec("BEGIN IMMEDIATE", Phase::kWriting);
  std::int64_t version = store_.Scalar("PRAGMA user_version", nullptr, 0, Phase::kWriting);
  for (const MigrationStep& step : kSteps) {
    if (step.from != version) continue;
    step.run(store_);
    ++version;
  }
  const std::string pragma = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
  store_.Exec(pragma.c_str(), Phase::kWriting);
  store_.Exec("COMMIT", Phase::kWriting);
  version_ = kSchemaVersion;
}

}  // namespace history::internal
