// SPDX-License-Identifier: MIT
// Reading the users' state.
#include "history/user_state.h"

#include <algorithm>
#include <optional>
#include <string>

#include "history/growth.h"
#include "history/internal/changes_reader.h"

namespace history {
namespace {

using internal::Change;
using internal::ChangeKind;
using internal::Phase;
using internal::Statement;

// A big board's night reads its parts in the order of the ids, one after the other; the few
// users that come out of that order are found in the parts kept meanwhile.
constexpr std::size_t kPartsKept = 4;

[[noreturn]] void Damaged(const internal::Store& store, const std::string& what) {
  store.Fail(dosenv::StopKind::kHistoryDamaged, what);
}

// `changes` applied to `users`, both by id: where every change is to a user there, in place;
// else merged, a new identity going in at its place and a dropped one out.
void Merge(std::vector<UserState>& users, const std::vector<Change>& changes, std::uint32_t run,
           const FirstRuns& first_runs) {
  std::size_t applied = 0;  // the changes taken in place before one that could not be
  std::size_t u = 0;
  for (; applied < changes.size(); ++applied) {
    const Change& change = changes[applied];
    while (u < users.size() && users[u].id < change.id) ++u;
    if (u == users.size() || users[u].id != change.id || change.kind == ChangeKind::kDropped) {
      break;
    }
    ApplyChange(users[u], change, run, first_runs);
  }
  if (applied == changes.size()) return;
  std::vector<UserState> out;
  out.reserve(users.size() + changes.size() - applied);
  u = 0;
  for (std::size_t c = 0; c < changes.size(); ++c) {
    const Change& change = changes[c];
    while (u < users.size() && users[u].id < change.id) out.push_back(users[u++]);
    UserState user{.id = change.id};
    if (u < users.size() && users[u].id == change.id) user = users[u++];
    if (c < applied || ApplyChange(user, change, run, first_runs)) out.push_back(user);
  }
  while (u < users.size()) out.push_back(users[u++]);
  users = std::move(out);
}

}  // namespace

bool ApplyChange(UserState& user, const Change& change, std::uint32_t run,
                 const FirstRuns& first_runs) {
  switch (change.kind) {
    case ChangeKind::kDropped: return false;
    case ChangeKind::kMissing: user.present = false; return true;
    case ChangeKind::kNew:
    case ChangeKind::kCounters: break;
  }
  for (std::size_t k = 0; k < first_runs.size(); ++k) {
    // A change at or before a period's first run is in its start, not its growth.
    if (run <= first_runs[k]) continue;
    user.growth[k] = change.kind == ChangeKind::kNew
                         ? FromNothing(change.counters)
                         : Grown(user.growth[k], user.last, change.counters);
  }
  user.last = change.counters;
  user.present = true;
  user.last_seen = run;
  return true;
}

StateReader::StateReader(internal::Store& store, std::uint32_t base, const FirstRuns& first_runs,
                         std::int64_t kept_modulus, std::int64_t kept_residue)
    : store_(store),
      base_(base),
      first_runs_(first_runs),
      kept_modulus_(kept_modulus),
      kept_residue_(kept_residue) {
  // The ids so far are below the seal's next one.
  const std::int64_t parts = PartsOfUsers(store_);
  ahead_ = std::make_unique<internal::PartsAhead<StateOfPart>>(
      store_.path(), 0, parts, [base, first_runs](internal::Store& reader, std::int64_t part) {
        return ReadStatePart(reader, base, first_runs, part);
      });
}

std::int64_t PartsOfUsers(internal::Store& store) {
  const std::int64_t next = store.Scalar("SELECT next_user FROM seal", nullptr, 1);
  return next <= 1 ? 0 : internal::PartOf(static_cast<std::uint32_t>(next - 1)) + 1;
}

StateOfPart StateReader::TakePart(std::int64_t part) {
  const auto kept = for_record_.find(part);
  if (kept == for_record_.end()) return Read(part);
  StateOfPart state = std::move(kept->second);
  for_record_.erase(kept);
  return state;
}

std::vector<UserState> StateReader::ReadPart(std::int64_t part) {
  if (const auto kept = for_record_.find(part); kept != for_record_.end()) {
    return kept->second.users;
  }
  StateOfPart state = Read(part);
  if (kept_modulus_ != 0 && part % kept_modulus_ == kept_residue_) {
    for_record_[part] = state;
  }
  return std::move(state.users);
}

StateOfPart StateReader::Read(std::int64_t part) {
  std::optional<StateOfPart> ahead = ahead_ ? ahead_->Take(part) : std::optional<StateOfPart>();
  return ahead ? std::move(*ahead) : ReadStatePart(store_, base_, first_runs_, part);
}

StateOfPart ReadStatePart(internal::Store& store, std::uint32_t base, const FirstRuns& first_runs,
                          std::int64_t part) {
  StateOfPart state;
  std::uint32_t as_of = 0;
  store.ForEachRow(
      "SELECT run, data FROM state WHERE part = ? ORDER BY run DESC LIMIT 1",
      [&](Statement& s) { s.Bind(1, part); },
      [&](const Statement& s) {
        std::optional<internal::StatePart> read = internal::DecodeState(s.Blob(1), part);
        if (!read || read->as_of > base || read->as_of > s.Int(0)) {
          Damaged(store, "part " + std::to_string(part) + " of the users' state");
        }
        as_of = read->as_of;
        state.stored_run = s.Int(0);
        state.as_stored = true;
        // Growth of another period than tonight's is no growth tonight, whenever it is read.
        for (std::size_t k = 0; k < first_runs.size(); ++k) {
          if (read->first_runs[k] == first_runs[k]) continue;
          for (UserState& user : read->users) user.growth[k] = {};
        }
        state.users = std::move(read->users);
      });
  store.changes().ForEachRun(part, as_of, base, [&](std::uint32_t run, std::string_view bytes) {
    const std::optional<std::vector<Change>> changes = internal::DecodeChanges(bytes, part);
    if (!changes) {
      Damaged(store, "the changes of run " + std::to_string(run) + " to part " +
                         std::to_string(part) + " of the users' state");
    }
    Merge(state.users, *changes, run, first_runs);
    state.as_stored = false;
  });
  return state;
}

const UserState* StateReader::FindFurtherOn(std::uint32_t id) {
  const std::int64_t part = internal::PartOf(id);
  if (current_ == nullptr || current_part_ != part) {
    auto kept =
        std::find_if(kept_.begin(), kept_.end(), [&](const auto& p) { return p.first == part; });
    if (kept == kept_.end()) {
      if (kept_.size() == kPartsKept) kept_.pop_front();
      kept_.emplace_back(part, ReadPart(part));
      kept = kept_.end() - 1;
    }
    current_ = &kept->second;
    current_part_ = part;
    cursor_ = 0;
  }
  const std::vector<UserState>& users = *current_;
  // The ids of tonight's users mostly come in order: the next one is found where the last was.
  if (cursor_ >= users.size() || users[cursor_].id > id) cursor_ = 0;
  if (users.size() - cursor_ > 8 && users[cursor_ + 8].id < id) {
    cursor_ = static_cast<std::size_t>(
        std::lower_bound(users.begin() + static_cast<std::ptrdiff_t>(cursor_), users.end(), id,
                         [](const UserState& u, std::uint32_t i) { return u.id < i; }) -
        users.begin());
  }
  while (cursor_ < users.size() && users[cursor_].id < id) ++cursor_;
  return cursor_ < users.size() && users[cursor_].id == id ? &users[cursor_] : nullptr;
}

}  // namespace history
