// SPDX-License-Identifier: MIT
// The users' counters and growth as of the night tonight counts from (the base run), read part
// by part from the history: each part of `state` with the changes of the runs after it applied,
// its growth taken for tonight's week, month and year.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "history/internal/parts.h"
#include "history/internal/parts_ahead.h"
#include "history/internal/store.h"

namespace history {

using internal::UserState;

// The first run of each open period tonight (week, month, year); tonight's own run for a period
// that tonight opens.
using FirstRuns = std::array<std::uint32_t, internal::kPeriods>;

// `user` after `change` was found at `run`: his counters, presence and growth in the periods
// that began before that run. The one way a change is taken, whether read back or made tonight.
// False when the change drops him.
bool ApplyChange(UserState& user, const internal::Change& change, std::uint32_t run,
                 const FirstRuns& first_runs);

// Part `part` of the users' state as of run `base`, each user by id, his growth of the
// periods of `first_runs`: the part of `state` with the changes of the runs after it applied.
struct StateOfPart {
  std::vector<UserState> users;
  // The run of the newest stored version, and whether it holds as stored: no run after it
  // changed anybody of the part. (Its growth of a period that has ended since is left out at
  // each reading.)
  std::optional<std::int64_t> stored_run;
  bool as_stored = false;
};
StateOfPart ReadStatePart(internal::Store& store, std::uint32_t base, const FirstRuns& first_runs,
                          std::int64_t part);

// How many parts the users' ids fill.
std::int64_t PartsOfUsers(internal::Store& store);

class StateReader {
 public:
  // The parts whose number is `kept_residue` modulo `kept_modulus` are kept once read, for the
  // night's record, which takes them up to the base run.
  StateReader(internal::Store& store, std::uint32_t base, const FirstRuns& first_runs,
              std::int64_t kept_modulus = 0, std::int64_t kept_residue = 0);

  // The identity's state as of the base run; nullptr when the history has none. Valid until
  // the next call: parts read in the order of their ids are read once, a few kept at a time.
  const UserState* Find(std::uint32_t id) {
    // The ids of tonight's users mostly come in order: the next is the one after the last.
    if (current_ != nullptr && current_part_ == internal::PartOf(id)) {
      const std::vector<UserState>& users = *current_;
      if (cursor_ + 1 < users.size() && users[cursor_ + 1].id == id) return &users[++cursor_];
      if (cursor_ < users.size() && users[cursor_].id == id) return &users[cursor_];
    }
    return FindFurtherOn(id);
  }

  // Part `part` as of the base run, each user by id.
  std::vector<UserState> ReadPart(std::int64_t part);
  // The same, the kept part handed over, with what it was read from.
  StateOfPart TakePart(std::int64_t part);
  // No more reading ahead: its connection goes, so that the night can be recorded.
  void StopReadingAhead() { ahead_.reset(); }

 private:
  const UserState* FindFurtherOn(std::uint32_t id);
  StateOfPart Read(std::int64_t part);

  internal::Store& store_;
  std::uint32_t base_;
  FirstRuns first_runs_;
  std::int64_t kept_modulus_;
  std::int64_t kept_residue_;
  std::unique_ptr<internal::PartsAhead<StateOfPart>> ahead_;
  std::deque<std::pair<std::int64_t, std::vector<UserState>>> kept_;  // newest last
  std::map<std::int64_t, StateOfPart> for_record_;
  const std::vector<UserState>* current_ = nullptr;  // the part of the last Find
  std::int64_t current_part_ = -1;
  std::size_t cursor_ = 0;
};

}  // namespace history
