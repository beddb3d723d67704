// SPDX-License-Identifier: MIT
// Matching tonight's records to identities.
#include "history/identities.h"

#include <unordered_map>

#include "history/growth.h"

namespace history {
namespace {

using internal::kPartSize;
using internal::Phase;
using internal::Statement;

// How far on a record looks for its identity: as many users as a host deletes between two
// nights before it packs its file, and few enough that a new user costs little.
constexpr std::uint32_t kLookAhead = 16;

// What a record's counters grew by from an identity's, all five together: the smallest is the
// likeliest to be his.
std::int64_t GrowthFrom(const internal::Counters& before, const internal::Counters& now) {
  // The sum is 64 bits wide because several 32-bit growths added together can pass what 32 bits
  // hold.
  std::int64_t sum = 0;
  for (const std::int32_t grown : Grown({}, before, now)) sum += grown;
  return sum;
}

// Part `part` of the roster as of run `base`, the newest up to it; every part but the last of
// `parts` holds its 4,096 records.
std::optional<std::string> RosterBytes(internal::Store& store, std::uint32_t base,
                                       std::int64_t part) {
  // A part need not have a row for each run. If part 3 was written by runs 5 and 9 and the base
  // run is 12, run 9's row is the one read.
  std::optional<std::string> bytes;
  store.ForEachRow(
      "SELECT data FROM roster WHERE part = ? AND run <= ? ORDER BY run DESC LIMIT 1",
      [&](Statement& s) { s.Bind(1, part).Bind(2, std::int64_t{base}); },
      [&](const Statement& s) { bytes = std::string(s.Blob(0)); });
  return bytes;
}

internal::RosterPart ReadRosterPart(internal::Store& store, std::uint32_t base, std::int64_t parts,
                                    std::int64_t part) {
  const std::optional<std::string> bytes = RosterBytes(store, base, part);
  // A part with no row reads as empty, so Roster::At answers nullopt for its records.
  if (!bytes) return {};
  std::optional<internal::RosterPart> read = internal::DecodeRoster(*bytes);
  // At works out part and place from the record's number alone, so a short part in the middle
  // would look like the end of the file. With three parts, parts 0 and 1 must be full and only
  // part 2 may hold fewer.
  if (!read || (part + 1 < parts && read->size() != kPartSize) || read->size() > kPartSize) {
    store.Fail(dosenv::StopKind::kHistoryDamaged,
               "part " + std::to_string(part) + " of the roster");
  }
  return std::move(*read);
}

}  // namespace

Roster::Roster(internal::Store& store, std::uint32_t base) : store_(store), base_(base) {
  // A highest part of 2 gives three parts. The -1 stands for a roster without parts and makes
  // parts_ 0, so that At answers nullopt from the first record on.
  parts_ = store_.Scalar(
               "SELECT max(part) FROM roster WHERE part >= 0 AND run <= ?",
               [&](Statement& s) { s.Bind(1, std::int64_t{base_}); }, -1) +
           1;
  // The missing users lie in the same table under a part number of their own. Their entries are
  // copied out, because this part is not held in kept_.
  if (std::optional<std::string> bytes = RosterBytes(store_, base_, internal::kMissingPart)) {
    std::optional<internal::RosterPart> entries = internal::DecodeRoster(*bytes);
    if (!entries) store_.Fail(dosenv::StopKind::kHistoryDamaged, "the roster of missing users");
    for (std::size_t i = 0; i < entries->size(); ++i) missing_.push_back(entries->Entry(i));
  }
  // Made last, since it needs parts_. The function captures the base run and the number of parts
  // by value and reads through the store it is handed, so it touches no member of this Roster.
  ahead_ = std::make_unique<internal::PartsAhead<internal::RosterPart>>(
      store_.path(), 0, parts_, [base, parts = parts_](internal::Store& reader, std::int64_t part) {
        return ReadRosterPart(reader, base, parts, part);
      });
}

// The reference stays good until the part is let go, as a map does not move its elements. The part
// just before the asked one is kept, because a look further on can cross the border and come back:
// from record 4090 it reaches 4106 in part 1, and then the skipped records of part 0 are read
// again.
const internal::RosterPart& Roster::Part(std::int64_t part) {
  auto kept = kept_.find(part);
  if (kept != kept_.end()) return kept->second;
  // Tonight's records reach the base run's in order: the parts behind are let go.
  while (!kept_.empty() && kept_.begin()->first < part - 1) kept_.erase(kept_.begin());
  // Without a part read ahead, as after StopReadingAhead, the part is read here through the
  // Roster's own store, with the same checks.
  std::optional<internal::RosterPart> ahead =
      ahead_ ? ahead_->Take(part) : std::optional<internal::RosterPart>();
  internal::RosterPart entries =
      ahead ? std::move(*ahead) : ReadRosterPart(store_, base_, parts_, part);
  return kept_.emplace(part, std::move(entries)).first->second;
}

void Roster::Damaged(std::uint32_t id) const {
  store_.Fail(dosenv::StopKind::kHistoryDamaged,
              "the roster names user " + std::to_string(id) + ", whom the users' state lacks");
}

// The name is compared first, which spares the state's lookup for most strangers. `state` is set
// as soon as the name fits, even when a counter fell, so only a true answer makes it the match's
// state.
bool IdentityMatch::Continues(const Roster::Seat& seat, std::string_view name,
                              const internal::Counters& now, const UserState*& state) {
  if (seat.name != name) return false;
  state = state_.Find(seat.id);
  if (state == nullptr) roster_.Damaged(seat.id);
  return NoneFell(state->last, now);
}

// Tries the seat at next_ and up to 16 after it. If next_ is 100 and the identity sits at 102,
// seats 100 and 101 go to left_ and next_ becomes 103. When none fits, next_ and left_ stay as
// they were, so one new user does not shift the records that follow him.
std::optional<Matched> IdentityMatch::NextFurtherOn(std::uint32_t record, std::string_view name,
                                                    const internal::Counters& now) {
  const UserState* state = nullptr;
  for (std::uint32_t ahead = 0; ahead <= kLookAhead; ++ahead) {
    const std::optional<Roster::Seat> seat = roster_.At(next_ + ahead);
    if (!seat) break;
    if (!Continues(*seat, name, now, state)) continue;
    // The records passed by were deleted, or are further on tonight: they wait for Resolve.
    for (std::uint32_t skipped = 0; skipped < ahead; ++skipped) {
      // The search has already seen this seat, so it is there. Its name is copied, since its part
      // may be let go long before Resolve.
      const std::optional<Roster::Seat> left = roster_.At(next_ + skipped);
      left_.push_back({{.id = left->id, .name = std::string(left->name), .last_seen = 0}, true});
      left_records_.push_back(next_ + skipped);
    }
    // Compared before next_ moves on. Tonight's record 100 found at seat 102 is the same user, but
    // not in place.
    const bool in_place = next_ + ahead == record;
    next_ += ahead + 1;
    return Matched{.id = seat->id, .how = Match::kSame, .before = state, .in_place = in_place};
  }
  return std::nullopt;
}

// Runs after the last Next, since it takes the rest of the roster as left over. Waiting records
// choose in their order, and an identity taken by one is closed to those after it.
std::vector<Matched> IdentityMatch::Resolve(const std::vector<Waiting>& waiting,
                                            std::uint32_t& next_id) {
  for (std::optional<Roster::Seat> seat = roster_.At(next_); seat; seat = roster_.At(next_)) {
    left_.push_back({{.id = seat->id, .name = std::string(seat->name), .last_seen = 0}, true});
    left_records_.push_back(next_++);
  }
  for (const RosterEntry& entry : roster_.missing()) {
    left_.push_back({entry, false});
    left_records_.push_back(internal::kPartSize * 0xFFFFFu);  // at no record
  }
  // The keys are views of the names in left_, so left_ must neither grow nor give up its entries
  // until the matching is done.
  std::unordered_multimap<std::string_view, std::size_t> by_name;
  std::unordered_map<std::uint32_t, std::size_t> by_record;
  if (!waiting.empty()) {
    for (std::size_t i = 0; i < left_.size(); ++i) {
      by_name.emplace(left_[i].entry.name, i);
      if (left_[i].was_present) by_record.emplace(left_records_[i], i);
    }
  }
  std::vector<bool> taken(left_.size());
  std::vector<Matched> out;
  out.reserve(waiting.size());
  resolved_.reserve(waiting.size());  // never moved: the matches point into it
  for (const Waiting& record : waiting) {
    std::optional<std::size_t> best;
    std::int64_t least = 0;
    std::optional<UserState> best_state;
    const auto [first, last] = by_name.equal_range(record.name);
    for (auto it = first; it != last; ++it) {
      if (taken[it->second]) continue;
      const UserState* state = state_.Find(left_[it->second].entry.id);
      if (state == nullptr) roster_.Damaged(left_[it->second].entry.id);
      if (!NoneFell(state->last, record.counters)) continue;
      const std::int64_t grown = GrowthFrom(state->last, record.counters);
      // Of two namesakes whose counters grew by 40 and by 7, the second is taken. Equal growth
      // goes to the earlier entry of left_, because the multimap's own order is not fixed and the
      // result must not depend on it.
      if (!best || grown < least || (grown == least && it->second < *best)) {
        best = it->second;
        least = grown;
        best_state = *state;
      }
    }
    Match how = Match::kMoved;
    if (!best) {
      // The name plays no part here: the record's number and counters that did not fall are
      // enough. Users already missing are not in by_record, so they cannot be found this way.
      const auto at = by_record.find(record.record);
      if (at != by_record.end() && !taken[at->second]) {
        const UserState* state = state_.Find(left_[at->second].entry.id);
        if (state == nullptr) roster_.Damaged(left_[at->second].entry.id);
        if (NoneFell(state->last, record.counters)) {
          best = at->second;
          best_state = *state;
          how = Match::kRenamed;
        }
      }
    }
    if (!best) {
      const auto at = by_record.find(record.record);
      // An untaken identity of this very name and record can only be here because one of its
      // counters was higher than tonight's. It stays in left_, marked as replaced, while the
      // record gets a new id.
      if (at != by_record.end() && !taken[at->second] &&
          left_[at->second].entry.name == record.name) {
        left_[at->second].replaced = true;
      }
      out.push_back({.id = next_id++, .how = Match::kNew, .before = nullptr});
      continue;
    }
    taken[*best] = true;
    resolved_.push_back(*best_state);
    out.push_back({.id = left_[*best].entry.id, .how = how, .before = &resolved_.back()});
  }
  // Keeps the untaken identities in their order. Moving them out ends the use of by_name, and
  // left_records_ no longer matches left_, so it is emptied.
  std::vector<Left> still_left;
  for (std::size_t i = 0; i < left_.size(); ++i) {
    if (!taken[i]) still_left.push_back(std::move(left_[i]));
  }
  left_ = std::move(still_left);
  left_records_.clear();
  return out;
}

}  // namespace history
