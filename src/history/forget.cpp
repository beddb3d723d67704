// SPDX-License-Identifier: MIT
// Forgetting the runs after a day, for a night recorded with a wrong clock: the history is then
// as the last run kept left it, but for the users' counters, which stay as the newest run saw
// them (they were true, only the night's date was not).
#include <algorithm>

#include "history/internal/schema.h"
#include "history/internal/sqlite_history.h"
#include "history/periods.h"
#include "ranking/exclusion_list.h"

namespace history {
namespace internal {

using dosenv::StopKind;

// The users' state, every part, as the newest run left it, but as of the run kept, in its
// periods.
void SqliteHistory::KeepStateAsOf(std::uint32_t kept, std::uint32_t newest) {
  FirstRuns first_runs{};
  if (const std::optional<RunRow> run = RunWithId(kept)) {
    for (std::size_t k = 0; k < kKinds; ++k) {
      first_runs[k] = static_cast<std::uint32_t>(store_.Scalar(
          "SELECT first_run FROM periods WHERE kind = ? AND id = ?",
          [&](Statement& s) {
            s.Bind(1, PeriodKindName(model::kPeriodKinds[k])).Bind(2, run->periods[k]);
          },
          kept, Phase::kWriting));
    }
  }
  const std::int64_t parts = PartsOfUsers(store_) - 1;
  StateReader reader(store_, newest, first_runs);
  Statement put = store_.Prepare("INSERT OR REPLACE INTO state (part, run, data) VALUES (?, ?, ?)",
                                 Phase::kWriting);
  for (std::int64_t part = 0; part <= parts; ++part) {
    StatePart state{.as_of = kept, .first_runs = first_runs, .users = reader.ReadPart(part)};
    for (UserState& user : state.users) user.last_seen = std::min(user.last_seen, kept);
    put.Bind(1, part).Bind(2, std::int64_t{kept}).BindBlob(3, EncodeState(state, part));
    store_.Run(put, Phase::kWriting);
  }
}

int SqliteHistory::Forget(std::string_view day) {
  OpenConnection();
  BeginReading();
  CheckKind();
  CheckSchema();
  if (!SealHolds()) CheckWhole();
  store_.Exec("COMMIT", Phase::kReading);
  if (version_ < kSchemaVersion) Migrate();
  store_.Exec("BEGIN IMMEDIATE", Phase::kWriting);
  const std::optional<std::uint32_t> counter = FileChangeCounter(store_.db());
  const std::string last_day = std::string(day) + " 23:59:59";
  const auto kept = static_cast<std::uint32_t>(store_.Scalar(
      "SELECT max(id) FROM runs WHERE time <= ?", [&](Statement& s) { s.Bind(1, last_day); }, 0,
      Phase::kWriting));
  const auto newest = static_cast<std::uint32_t>(
      store_.Scalar("SELECT max(id) FROM runs", nullptr, 0, Phase::kWriting));
  if (newest <= kept) {
    store_.Exec("COMMIT", Phase::kWriting);
    return 0;
  }
  KeepStateAsOf(kept, newest);
  store_.CloseBlobs();
  const std::int64_t forgotten = store_.Scalar(
      "SELECT count(*) FROM runs WHERE id > ?",
      [&](Statement& s) { s.Bind(1, std::int64_t{kept}); }, 0, Phase::kWriting);
  // The newest roster of each part, as of the run kept.
  const char* const newest_roster =
      "DELETE FROM roster WHERE run < (SELECT max(r.run) FROM roster r WHERE r.part = "
      "roster.part)";
  for (const char* sql :
       {"DELETE FROM changes", "DELETE FROM state WHERE run <> ?1",
        "DELETE FROM places WHERE run > ?1", "DELETE FROM run_boards WHERE run > ?1",
        "DELETE FROM fame WHERE run > ?1", "DELETE FROM periods WHERE first_run > ?1",
        "UPDATE periods SET last_run = ?1 WHERE last_run > ?1",
        "UPDATE users SET first_run = ?1 WHERE first_run > ?1", newest_roster,
        "UPDATE roster SET run = ?1 WHERE run > ?1", "DELETE FROM runs WHERE id > ?1"}) {
    Statement s = store_.Prepare(sql, Phase::kWriting);
    s.Bind(1, std::int64_t{kept});  // where the statement has it
    store_.Run(s, Phase::kWriting);
  }
  Statement seal = store_.Prepare("UPDATE seal SET counter = ?", Phase::kWriting);
  seal.Bind(1, std::int64_t{static_cast<std::uint32_t>(counter.value_or(0xFFFFFFFEu) + 1)});
  store_.Run(seal, Phase::kWriting);
  store_.Exec("COMMIT", Phase::kWriting);
  return static_cast<int>(forgotten);
}

}  // namespace internal

int ForgetRunsAfter(const model::HistorySettings& settings, std::string_view day) {
  static const ranking::ExclusionList kNoExclusions;
  internal::SqliteHistory history(settings, {}, {}, kNoExclusions);
  return history.Forget(day);
}

}  // namespace history
