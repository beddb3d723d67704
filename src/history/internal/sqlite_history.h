// SPDX-License-Identifier: MIT
// The history kept in SQLite, one concern a file: opening and its checks (opening.cpp), the
// steps from older schemas (migrations.cpp), what a night reads (reading.cpp), tonight's view
// (view.cpp) and the night's record (recording.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "history/history.h"
#include "history/internal/night_worker.h"
#include "history/internal/store.h"
#include "history/night.h"
#include "history/period_tables.h"

namespace history::internal {

inline constexpr std::size_t kKinds = model::kPeriodKinds.size();

struct RunRow {
  std::uint32_t id = 0;
  model::RunTime time;
  std::int64_t utc = 0;
  std::array<std::string, kKinds> periods;  // the ids of its week, month and year
  model::Totals totals;
};

// A stored table: who held each place, and since which run it was there at all.
struct StoredTable {
  model::TopTable places;
  PlaceUsers users{};
};
// A table of a run, by list, counter and kind.
using TableKey = std::tuple<std::string, model::Counter, model::TableKind>;
using StoredTables = std::map<TableKey, StoredTable>;  // every table the run had, empty or not

struct ClosedPeriod {
  model::PeriodSpan span;
  std::uint32_t first_run = 0;
  std::uint32_t last_run = 0;
  model::Totals growth;
  StoredTables tables;
};

// The runs' columns in the order RunRow reads them.
extern const char* const kRunColumns;
// The ten totals in the order of the runs' columns calls, calls_at_reset, messages, ...
extern const std::array<std::int32_t model::Totals::*, 10> kTotalsColumns;

class SqliteHistory final : public History {
 public:
  SqliteHistory(const model::HistorySettings& settings, const model::RunMoment& now,
                std::vector<ListKey> lists, const ranking::ExclusionList& exclusions)
      : settings_(settings),
        now_(now),
        lists_(std::move(lists)),
        exclusions_(exclusions),
        store_(settings.path) {}

  // opening.cpp
  void Open();
  // forget.cpp
  int Forget(std::string_view day);
  void KeepStateAsOf(std::uint32_t kept, std::uint32_t newest);

  void Take(const ScannedUser& user) override;
  void StartOver() override;
  model::HistoryView View(const Tonight& tonight, std::string_view race_list) override;
  void Write(const Tonight& tonight, const model::HistoryView& view) override;
  void Commit() override;

 private:
  // opening.cpp
  void OpenConnection();
  void BeginReading();
  void CheckKind();
  void CheckSchema();
  bool SealHolds();
  void CheckWhole();
  // migrations.cpp
  void Migrate();
  // reading.cpp
  void ReadWhereTonightStands();
  void ReadPeriods();
  void ReadClosed(std::size_t k);
  void ReadBoards();
  StoredTables ReadTables(std::uint32_t run, std::optional<model::TableKind> kind);
  void ReadFame();
  void ReadNights();
  RunRow ReadRun(const Statement& s) const;
  std::optional<RunRow> RunWithId(std::int64_t id);
  NightBase BaseOfNight();
  // view.cpp
  void ViewTonightsTables(const Tonight& tonight, model::HistoryView& view) const;
  void ViewOpenPeriods(model::HistoryView& view) const;
  void ViewClosedPeriods(model::HistoryView& view) const;
  void ViewFame(model::HistoryView& view) const;
  void ViewRace(std::string_view race_list, model::HistoryView& view);
  PlaceUsers UsersOf(const model::TopTable& table) const;
  // recording.cpp
  void StartRecording();
  void ForgetReplacedRun();
  void RecordRun(const Tonight& tonight);
  void RecordTables(const model::HistoryView& view);
  void RecordUsers();
  void RecordFirstState();
  void RecordRoster();
  void FoldState();
  void RecordPeriods();
  void RecordFame(const model::HistoryView& view);
  void Seal(std::uint32_t counter);

  model::HistorySettings settings_;
  model::RunMoment now_;
  std::vector<ListKey> lists_;
  const ranking::ExclusionList& exclusions_;
  Store store_;
  std::int64_t version_ = 0;

  // Where tonight stands among the runs.
  std::optional<RunRow> last_;  // the newest run
  std::optional<RunRow> base_;  // the last run of an earlier day: what tonight counts from
  std::optional<std::uint32_t> replaced_;  // a run of tonight's day, which tonight replaces
  std::uint32_t tonight_ = 1;              // the id tonight's run gets
  std::uint32_t next_user_ = 1;
  std::array<std::string, kKinds> tonight_periods_;
  FirstRuns first_runs_{};
  std::array<model::RunTime, kKinds> first_times_{};  // of the periods that go on tonight
  std::array<bool, kKinds> continuing_{};             // the period was open at the base run already
  std::array<bool, kKinds> closing_{};                // the base run's period closes tonight
  std::array<model::Totals, kKinds> open_growth_{};   // as the base run left it

  std::array<std::vector<ClosedPeriod>, kKinds> closed_;  // newest first
  std::map<std::int64_t, TableKey> boards_;  // every table the history knows, by its id
  StoredTables previous_;                    // the base run's tables
  std::vector<model::FameEntry> fame_;
  std::vector<model::NightTotals> nights_;
  std::vector<std::pair<std::uint32_t, model::RunTime>> month_runs_;

  std::unique_ptr<NightUsers> night_;
  std::unique_ptr<NightWorker> worker_;  // after night_: it goes first
  bool finished_ = false;
  // The ids of tonight's tables' boards once recorded, for the periods' and fame's rows.
};

}  // namespace history::internal
