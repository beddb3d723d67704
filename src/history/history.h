// SPDX-License-Identifier: MIT
// The nightly history, as the driver uses it: opened and checked before the scan, fed each user
// the scan hands on, asked for tonight's view (period tables, movement, hall of fame) after the
// scan, and recorded in one transaction after the bulletins. Kept in an SQLite database whose
// tables docs/history.md describes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/history.h"
#include "model/reset_date.h"
#include "model/top_list.h"
#include "model/totals.h"
#include "model/user.h"

namespace ranking {
class ExclusionList;
struct Standings;
}  // namespace ranking

namespace history {

// How a user of the scan may be ranked, as the tally decided it.
enum class RankAs : std::uint8_t {
  kNever,  // NotRanked, marked with "@", or the SysOp not included
  kName,   // under the name as stored
  kSysOp,  // record 0 under /S: as "<name> (SysOp)"
};

// One user of tonight's scan: known by name, and by the position among users of that name.
struct SeenUser {
  std::string name;           // as stored, code page 865
  std::uint32_t ordinal = 0;  // 0 for the first user of this name in the file, 1 for the next
  std::array<std::int32_t, 5> counters{};  // indexed by model::Counter
  RankAs rank = RankAs::kNever;
};

// The users of tonight's scan, in file order.
class UserLog {
 public:
  void Add(const model::User& user, RankAs rank);
  void Clear();  // the scan starts over
  const std::vector<SeenUser>& users() const { return users_; }

 private:
  std::vector<SeenUser> users_;
  // names seen so far, for the ordinals (implementation's choice)
  struct Ordinals;
  std::shared_ptr<Ordinals> ordinals_;
};

// What the run hands the history after the scan.
struct Tonight {
  model::RunTime time;
  const model::ResetDateRecord& reset_date;
  const model::Totals& totals;
  const ranking::Standings& standings;       // the run's own tables and every list's
  const std::vector<model::TopList>& lists;  // the settings' lists, in the standings' order
  std::string_view own_bulletin;             // parameter 2: the run's own list
  const ranking::ExclusionList& exclusions;
  const UserLog& users;
};

// An open history. Every failure ends the run with a stop of the kHistory... kinds, naming the
// database's path; nothing is written before Record.
class History {
 public:
  // Opens the database at `path` (created with its folder's parent existing, when missing),
  // refuses a file that is no database or one of a newer schema, migrates an older one in one
  // transaction, and reads what tonight needs. Refuses a `now` before the last recorded run:
  // nothing is recorded then. The integrity check goes on beside the run until View or Record,
  // which refuse a damaged file before anything read is used.
  static std::unique_ptr<History> Open(const model::HistorySettings& settings,
                                       const model::RunTime& now);
  virtual ~History() = default;

  // Tonight's tables with their movement, the open and last closed periods, the hall of fame
  // (with the periods tonight closes), the last 90 nights and this month's race of `race_list`.
  virtual model::HistoryView View(const Tonight& tonight, std::string_view race_list) = 0;

  // Records tonight in one transaction, waiting up to 10 s for another run's: the run, its
  // totals and tables, the periods and hall of fame, and the users' counters the open periods
  // and the last run need.
  virtual void Record(const Tonight& tonight, const model::HistoryView& view) = 0;
};

}  // namespace history
