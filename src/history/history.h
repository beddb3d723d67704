// SPDX-License-Identifier: MIT
// The nightly history, as the driver uses it: opened and checked before the scan, handed each
// user the scan finds, asked for tonight's view (period tables, movement, hall of fame) after
// the scan, and recorded in one transaction after the bulletins. Kept in an SQLite database
// whose tables docs/history.md describes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "history/night.h"
#include "history/period_tables.h"
#include "model/history.h"
#include "model/reset_date.h"
#include "model/top_list.h"
#include "model/totals.h"

namespace ranking {
class ExclusionList;
struct Standings;
}  // namespace ranking

namespace history {

// What the run hands the history after the scan.
struct Tonight {
  const model::ResetDateRecord& reset_date;
  const model::Totals& totals;
  const ranking::Standings& standings;       // the run's own tables and every list's
  const std::vector<model::TopList>& lists;  // the settings' lists, in the standings' order
  std::string_view own_key;                  // the run's own list (model::ListKeyOf)
};

// An open history. Every failure ends with a stop of the kHistory... kinds, naming the
// database's path; nothing is written before Write.
class History {
 public:
  // Opens the database at `settings.path` (made, with its folder, when there is none), refuses
  // a file that is no history of this program's, a damaged one or one of a newer schema,
  // migrates an older one in one transaction, and reads what tonight needs. Refuses a `now`
  // before the last recorded run. `lists` are the run's own and the settings', their keys as
  // ListsOf makes them; `exclusions` are read before the first user comes.
  static std::unique_ptr<History> Open(const model::HistorySettings& settings,
                                       const model::RunMoment& now, std::vector<ListKey> lists,
                                       const ranking::ExclusionList& exclusions);
  virtual ~History() = default;

  // Each record of USERS.DAT in the file's order; StartOver when the scan reads the file anew.
  virtual void Take(const ScannedUser& user) = 0;
  virtual void StartOver() = 0;

  // Tonight's tables with their movement, the open and closed periods, the hall of fame (with
  // the periods tonight closes), the last 90 nights and this month's race of `race_list`.
  virtual model::HistoryView View(const Tonight& tonight, std::string_view race_list) = 0;

  // Writes tonight in one transaction, which Commit ends: the run, its totals and tables, the
  // periods and hall of fame, and what changed of the users. Tonight replaces a run of the
  // same day. A history let go before its Commit leaves the file as it was. The two may be
  // called on another thread than the rest, one after the other, never at once.
  virtual void Write(const Tonight& tonight, const model::HistoryView& view) = 0;
  virtual void Commit() = 0;

  // Records tonight: Write, then Commit.
  void Record(const Tonight& tonight, const model::HistoryView& view) {
    Write(tonight, view);
    Commit();
  }
};

// Forgets every run after the day `day` ("2026-12-24"), as for a night recorded with a wrong
// clock: their tables, totals, periods and hall of fame go; the users' counters they saw stay,
// as the last run kept had seen them. Answers how many runs went.
int ForgetRunsAfter(const model::HistorySettings& settings, std::string_view day);

}  // namespace history
