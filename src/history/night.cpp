// SPDX-License-Identifier: MIT
// Tonight's users.
#include "history/night.h"

#include <algorithm>

namespace history {
namespace {

using internal::Change;
using internal::ChangeKind;
using internal::kPartSize;

}  // namespace

NightUsers::NightUsers(internal::Store& store, const NightBase& base,
                       const std::vector<ListKey>& lists, const ranking::ExclusionList& exclusions)
    : base_(base),
      exclusions_(exclusions),
      roster_(store, base.base),
      state_(store, base.base, base.first_runs, kFoldEvery, base.tonight % kFoldEvery),
      match_(roster_, state_),
      tables_(internal::kPeriods, GrowthTables(lists)) {
  nobody_before_ = roster_.parts() == 0 && roster_.missing().empty();
}

void NightUsers::Take(const ScannedUser& user) {
  if (internal::PartOf(user.record) != filling_) {
    CloseRosterPart(filling_);
    filling_ = internal::PartOf(user.record);
  }
  if (ids_.size() <= user.record)
    ids_.resize(std::max<std::size_t>(user.record + 1, 2 * ids_.size()));
  if (nobody_before_) {
    const Matched match{.id = base_.next_id++, .how = Match::kNew, .before = nullptr};
    Settle(user, match);
    new_users_.Add(match.id, user.name);
    EnterRoster(user.record, match.id, user.name, false);
    return;
  }
  if (std::optional<Matched> match = match_.Next(user.record, user.name, user.counters)) {
    Settle(user, *match);
    EnterRoster(user.record, match->id, user.name, match->in_place);
    return;
  }
  waiting_.push_back({user.record, std::string(user.name), user.counters});
  waiting_as_.push_back({user.rank, user.counted});
  EnterRoster(user.record, 0, user.name, false);
}

// Tonight's counters and growth of a user whose identity is known: what changed goes into
// tonight's changes, his growth into the periods' tables and sums.
void NightUsers::Settle(const ScannedUser& user, const Matched& match) {
  ids_[user.record] = match.id;
  const UserState* before = match.before;
  // Most users are as they were: their growth stays, and nothing of them is recorded. The
  // changed state and the name are the night's own, made again for each user who needs them:
  // a new one for every user of a big board, zeroed, costs more than the rest of this.
  const bool same = before != nullptr && before->present && before->last == user.counters;
  if (!same) {
    const Change change{.id = match.id,
                        .kind = before != nullptr ? ChangeKind::kCounters : ChangeKind::kNew,
                        .counters = user.counters};
    if (before != nullptr) {
      changed_ = *before;
    } else {
      changed_ = UserState{.id = match.id};
    }
    ApplyChange(changed_, change, base_.tonight, base_.first_runs);
    all_changes_.push_back(change);
  }
  const std::array<Growth, internal::kPeriods>& growth = same ? before->growth : changed_.growth;
  bool named = false;  // name_of_ made once for all the periods' tables
  for (std::size_t k = 0; k < internal::kPeriods; ++k) {
    // A period that opens tonight has nobody's growth yet.
    if (base_.first_runs[k] >= base_.tonight) continue;
    if (user.counted) sums_[k].Add(growth[k]);
    if (tables_[k].MayEnter(growth[k])) {
      if (!named) name_of_.Forget();
      named = true;
      tables_[k].Offer({.record = user.record, .name = user.name, .rank = user.rank}, growth[k],
                       exclusions_, name_of_);
    }
  }
}

void NightUsers::EnterRoster(std::uint32_t record, std::uint32_t id, std::string_view name,
                             bool in_place) {
  if (!part_moved_ && in_place && record % kPartSize == in_place_) {
    ++in_place_;  // nothing to keep: the base run's part says it
    return;
  }
  if (!part_moved_) HoldPartSoFar();
  part_.Add(id, name);
}

// The part's records so far, which were the base run's, in tonight's part.
void NightUsers::HoldPartSoFar() {
  part_moved_ = true;
  const internal::RosterPart& base = roster_.BasePart(filling_);
  part_.Reserve(kPartSize, base.name_bytes() + 64);
  for (std::size_t i = 0; i < in_place_; ++i) part_.Add(base.id(i), base.name(i));
}

// A part whose every record holds the identity the base run had there is the base run's.
void NightUsers::CloseRosterPart(std::int64_t part) {
  if (!part_moved_ && in_place_ == roster_.BasePart(part).size()) {
    in_place_ = 0;
    return;
  }
  if (!part_moved_) HoldPartSoFar();
  bool waits = false;
  for (std::size_t i = 0; i < part_.size() && !waits; ++i) waits = part_.id(i) == 0;
  if (waits) {
    open_parts_[part] = std::move(part_);
  } else {
    roster_parts_[part] = internal::EncodeRoster(part_);
  }
  part_ = {};
  part_moved_ = false;
  in_place_ = 0;
}

void NightUsers::Finish() {
  CloseRosterPart(filling_);
  const std::vector<Matched> matched = match_.Resolve(waiting_, base_.next_id);
  for (std::size_t w = 0; w < waiting_.size(); ++w) {
    const IdentityMatch::Waiting& record = waiting_[w];
    const ScannedUser user{.record = record.record,
                           .name = record.name,
                           .counters = record.counters,
                           .rank = waiting_as_[w].rank,
                           .counted = waiting_as_[w].counted};
    Settle(user, matched[w]);
    if (matched[w].how == Match::kNew) new_users_.Add(matched[w].id, record.name);
    if (matched[w].how == Match::kRenamed) renamed_.Add(matched[w].id, record.name);
  }
  for (auto& [part, entries] : open_parts_) {
    for (std::size_t at = 0; at < entries.size(); ++at) {
      if (entries.id(at) == 0) {
        entries.set_id(
            at, IdOf(static_cast<std::uint32_t>(static_cast<std::size_t>(part) * kPartSize + at)));
      }
    }
    roster_parts_[part] = internal::EncodeRoster(entries);
  }
  open_parts_.clear();
  // Tonight's file ends before the base run's: its further parts hold nobody now.
  const std::int64_t parts = ids_.empty() ? 0 : internal::PartOf(users() - 1) + 1;
  for (std::int64_t part = parts; part < roster_.parts(); ++part) {
    roster_parts_[part] = internal::EncodeRoster(internal::RosterPart());
  }
  SettleLeft();
  roster_.StopReadingAhead();
  state_.StopReadingAhead();
  for (std::size_t k = 0; k < internal::kPeriods; ++k) growth_[k] = sums_[k].Total();
  std::sort(all_changes_.begin(), all_changes_.end(),
            [](const Change& a, const Change& b) { return a.id < b.id; });
  for (std::size_t begin = 0; begin < all_changes_.size();) {
    const std::int64_t part = internal::PartOf(all_changes_[begin].id);
    std::size_t end = begin;
    while (end < all_changes_.size() && internal::PartOf(all_changes_[end].id) == part) ++end;
    changes_.emplace_back(part, std::span<const Change>(all_changes_).subspan(begin, end - begin));
    begin = end;
  }
  std::vector<IdentityMatch::Waiting>().swap(waiting_);
  std::vector<Waiting>().swap(waiting_as_);
}

// The identities no record took tonight: missing from the file, or forgotten when a new account
// of his name took his record (a deleted user made anew) or when missing for long.
void NightUsers::SettleLeft() {
  std::vector<RosterEntry> missing;
  bool missing_changed = false;
  for (const IdentityMatch::Left& left : match_.left()) {
    const bool replaced = left.replaced;
    const bool too_long = !left.was_present && left.entry.last_seen < base_.forget_before;
    if (replaced || too_long) {
      all_changes_.push_back({.id = left.entry.id, .kind = ChangeKind::kDropped, .counters = {}});
      dropped_.push_back(left.entry.id);
      missing_changed = true;
      continue;
    }
    if (left.was_present) {
      all_changes_.push_back({.id = left.entry.id, .kind = ChangeKind::kMissing, .counters = {}});
      missing.push_back({.id = left.entry.id, .name = left.entry.name, .last_seen = base_.base});
      missing_changed = true;
    } else {
      missing.push_back(left.entry);
    }
  }
  // Those missing before and back tonight leave the list too.
  missing_changed = missing_changed || missing.size() != roster_.missing().size();
  if (missing_changed) {
    std::sort(missing.begin(), missing.end(),
              [](const RosterEntry& a, const RosterEntry& b) { return a.id < b.id; });
    roster_parts_[internal::kMissingPart] = internal::EncodeRoster(internal::RosterPart(missing));
  }
}

}  // namespace history
