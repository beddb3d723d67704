// SPDX-License-Identifier: MIT
// Who each of tonight's records is: the identity the history follows him by across nights, so
// that two users of one name stay two users, a deleted user's record reused or a packed file
// never hands one user's counters to another, and a renamed user keeps his place. The rule, in
// docs/history.md ("Who a user is"):
//   1. Tonight's records are taken in the file's order beside the records of the night before
//      (the base run's roster): a record continues the next identity there when it has its name
//      and none of his counters is lower. One that does not looks a few records further on (the
//      host deleted some and packed its file); one found nowhere there waits.
//   2. After the scan, a waiting record continues an identity of its name that no record took
//      (one missing from the file for some nights, or a user who moved), the one its counters
//      grew least from; else the identity that stood at its record with counters no higher
//      (a renamed user); else it is a new identity.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/growth.h"
#include "history/internal/parts.h"
#include "history/internal/parts_ahead.h"
#include "history/internal/store.h"
#include "history/user_state.h"

namespace history {

using internal::RosterEntry;

// The base run's roster: its identities in the order of its records, read part by part, and
// the identities missing from its file.
class Roster {
 public:
  Roster(internal::Store& store, std::uint32_t base);

  struct Seat {
    std::uint32_t id = 0;
    std::string_view name;  // valid while the part is kept: this record's and the next parts'
  };
  // The identity at the base run's record `record`; nullopt past its last record.
  std::optional<Seat> At(std::uint32_t record) {
    const std::int64_t part = internal::PartOf(record);
    if (part != current_number_) {
      if (part >= parts_) return std::nullopt;
      current_ = &Part(part);
      current_number_ = part;
    }
    const std::size_t at = record % internal::kPartSize;
    if (at >= current_->size()) return std::nullopt;
    return Seat{current_->id(at), current_->name(at)};
  }
  const std::vector<RosterEntry>& missing() const { return missing_; }
  // The base run's part `part`: its records' identities.
  const internal::RosterPart& BasePart(std::int64_t part) {
    static const internal::RosterPart kNone;
    if (part < 0 || part >= parts_) return kNone;
    current_number_ = -2;  // the part read may take the current one's place
    return Part(part);
  }
  // One past the base run's highest part.
  std::int64_t parts() const { return parts_; }
  // No more reading ahead: its connection goes, so that the night can be recorded.
  void StopReadingAhead() { ahead_.reset(); }
  // The roster and the state disagree: the file is damaged.
  [[noreturn]] void Damaged(std::uint32_t id) const;

 private:
  const internal::RosterPart& Part(std::int64_t part);

  internal::Store& store_;
  std::uint32_t base_;
  std::int64_t parts_ = 0;
  std::unique_ptr<internal::PartsAhead<internal::RosterPart>> ahead_;
  std::vector<RosterEntry> missing_;
  // The parts tonight's records reach, a few at a time.
  std::map<std::int64_t, internal::RosterPart> kept_;
  std::int64_t current_number_ = -2;
  const internal::RosterPart* current_ = nullptr;
};

// How a record of tonight was matched.
enum class Match : std::uint8_t {
  kSame,     // the identity at its place in the file's order, or a little further on
  kMoved,    // an identity of its name found after the scan: missing for some nights, or moved
  kRenamed,  // the identity that stood at its record
  kNew,
};

struct Matched {
  std::uint32_t id = 0;
  Match how = Match::kNew;
  // As of the base run; nullptr for a new identity. Valid until the next match of Next, and
  // for Resolve's until its matcher goes.
  const UserState* before = nullptr;
  bool in_place = false;  // the base run had him at the same record
};

class IdentityMatch {
 public:
  IdentityMatch(Roster& roster, StateReader& state) : roster_(roster), state_(state) {}

  // The identity tonight's next record (`record`) continues, in the file's order; nullopt when
  // it waits. Inline for the common case: the base run's next record, the same name, no
  // counter lower.
  std::optional<Matched> Next(std::uint32_t record, std::string_view name,
                              const internal::Counters& now) {
    if (const std::optional<Roster::Seat> seat = roster_.At(next_); seat && seat->name == name) {
      const UserState* state = state_.Find(seat->id);
      if (state == nullptr) roster_.Damaged(seat->id);
      if (NoneFell(state->last, now)) {
        const bool in_place = next_ == record;
        ++next_;
        return Matched{.id = seat->id, .how = Match::kSame, .before = state, .in_place = in_place};
      }
    }
    return NextFurtherOn(record, name, now);
  }

  struct Waiting {
    std::uint32_t record = 0;
    std::string name;
    internal::Counters counters{};
  };
  // Each waiting record matched (rule 2), in their order; `next_id` gives new identities their
  // ids. Afterwards, the identities of the base run that no record took.
  std::vector<Matched> Resolve(const std::vector<Waiting>& waiting, std::uint32_t& next_id);
  struct Left {
    RosterEntry entry;
    bool was_present = false;  // in the base run's file, rather than missing already
    // A new account of his name took his record: he was deleted and made anew.
    bool replaced = false;
  };
  const std::vector<Left>& left() const { return left_; }

 private:
  std::optional<Matched> NextFurtherOn(std::uint32_t record, std::string_view name,
                                       const internal::Counters& now);
  bool Continues(const Roster::Seat& seat, std::string_view name, const internal::Counters& now,
                 const UserState*& state);

  Roster& roster_;
  StateReader& state_;
  std::uint32_t next_ = 0;                   // the base run's next record
  std::vector<Left> left_;                   // passed by, or not reached
  std::vector<UserState> resolved_;          // the states of Resolve's matches
  std::vector<std::uint32_t> left_records_;  // beside left_: each one's record then
};

}  // namespace history
