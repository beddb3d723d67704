// SPDX-License-Identifier: MIT
// Tonight's users, as the scan hands them on: each matched to his identity, his counters and
// growth in the open week, month and year taken from the base run's, offered to the periods'
// tables; and what tonight must record of them: who changed, came, left or is forgotten, and
// the roster parts that differ from the base run's. Nothing of a user stays but what changed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/growth.h"
#include "history/identities.h"
#include "history/internal/parts.h"
#include "history/internal/store.h"
#include "history/period_tables.h"
#include "history/user_state.h"
#include "ranking/exclusion_list.h"

namespace history {

// One user as the scan hands him on.
struct ScannedUser {
  std::uint32_t record = 0;  // 0 for the SysOp
  std::string_view name;     // as stored, code page 865; valid during the call only
  internal::Counters counters{};
  RankAs rank = RankAs::kNever;
  bool counted = true;  // in the board's totals (not the SysOp under /N)
};

// What the night is measured against.
struct NightBase {
  std::uint32_t base = 0;           // the run tonight counts from; 0 on the first night
  std::uint32_t tonight = 0;        // the id tonight's run gets
  FirstRuns first_runs{};           // of the open week, month and year; `tonight` for one it opens
  std::uint32_t forget_before = 0;  // identities missing since a run before this are forgotten
  std::uint32_t next_id = 1;        // the next identity's id
};

class NightUsers {
 public:
  NightUsers(internal::Store& store, const NightBase& base, const std::vector<ListKey>& lists,
             const ranking::ExclusionList& exclusions);

  void Take(const ScannedUser& user);
  // After the last user: the waiting records matched, and what tonight must record settled.
  void Finish();

  // After Finish.
  const std::vector<GrowthTables>& tables() const { return tables_; }  // by period
  const std::array<Growth, internal::kPeriods>& growth() const { return growth_; }
  // The identity of tonight's record; 0 for a record the scan did not hand on.
  std::uint32_t IdOf(std::uint32_t record) const { return record < ids_.size() ? ids_[record] : 0; }
  std::uint32_t users() const { return static_cast<std::uint32_t>(ids_.size()); }
  std::uint32_t next_id() const { return base_.next_id; }
  // Whether every identity is new tonight: no roster before tonight's.
  bool all_new() const { return nobody_before_; }

  // Tonight's changes, part by part, each part's by id.
  using PartChanges = std::pair<std::int64_t, std::span<const internal::Change>>;
  const std::vector<PartChanges>& changes() const { return changes_; }
  // Tonight's roster parts that differ from the base run's (an empty one where tonight's
  // file ends earlier), and the identities missing tonight (part -1) when they differ.
  const std::map<std::int64_t, std::string>& roster_parts() const { return roster_parts_; }
  // Identities and their names, the names one after the other: a first night names every user
  // of the board.
  class NamedUsers {
   public:
    void Add(std::uint32_t id, std::string_view name) {
      ids_.push_back(id);
      names_.append(name);
      ends_.push_back(names_.size());
    }
    std::size_t size() const { return ids_.size(); }
    std::uint32_t id(std::size_t i) const { return ids_[i]; }
    std::string_view name(std::size_t i) const {
      const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
      return std::string_view(names_).substr(begin, ends_[i] - begin);
    }

   private:
    std::vector<std::uint32_t> ids_;
    std::vector<std::size_t> ends_;
    std::string names_;
  };
  const NamedUsers& new_users() const { return new_users_; }
  const NamedUsers& renamed() const { return renamed_; }
  const std::vector<std::uint32_t>& dropped() const { return dropped_; }
  // The users' state as of the base run, with the parts of tonight's fold kept.
  StateReader& state() { return state_; }
  // Each night brings one part of the users' state in this many up to the base run.
  static constexpr std::int64_t kFoldEvery = 7;

 private:
  struct Waiting {
    RankAs rank;
    bool counted;
  };
  void Settle(const ScannedUser& user, const Matched& match);
  void EnterRoster(std::uint32_t record, std::uint32_t id, std::string_view name, bool in_place);
  void CloseRosterPart(std::int64_t part);
  void HoldPartSoFar();
  void SettleLeft();

  NightBase base_;
  const ranking::ExclusionList& exclusions_;
  Roster roster_;
  StateReader state_;
  IdentityMatch match_;
  std::vector<GrowthTables> tables_;
  std::array<GrowthSum, internal::kPeriods> sums_;
  UserState changed_;             // the user being settled, when he changed
  GrowthTables::NameOf name_of_;  // the user being offered to the periods' tables
  std::array<Growth, internal::kPeriods> growth_{};

  std::vector<std::uint32_t> ids_;  // by record
  std::vector<IdentityMatch::Waiting> waiting_;
  std::vector<Waiting> waiting_as_;            // beside waiting_
  std::vector<internal::Change> all_changes_;  // by id once finished
  std::vector<PartChanges> changes_;           // slices of all_changes_

  // Tonight's roster, part by part: the part being filled (and whether it differs from the
  // base run's), and the parts a waiting record keeps open until Finish.
  std::int64_t filling_ = 0;
  std::size_t in_place_ = 0;  // the part's first records, each as the base run had it
  bool part_moved_ = false;   // a record since that the base run had not there: `part_` holds all
  internal::RosterPart part_;
  std::map<std::int64_t, internal::RosterPart> open_parts_;
  std::map<std::int64_t, std::string> roster_parts_;
  // Without a roster before tonight's (a first night), every record is a new identity, in the
  // order of the file: none waits to be matched.
  bool nobody_before_ = false;
  NamedUsers new_users_;
  NamedUsers renamed_;
  std::vector<std::uint32_t> dropped_;
};

}  // namespace history
