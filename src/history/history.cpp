// SPDX-License-Identifier: MIT
// The history kept in SQLite: the checks at opening, tonight's view, and the night's record.
#include "history/history.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "dosenv/run_end.h"
#include "history/internal/flat_index.h"
#include "history/internal/schema.h"
#include "history/internal/sqlite.h"
#include "history/period_tables.h"
#include "history/periods.h"
#include "ranking/exclusion_list.h"
#include "ranking/user_tally.h"
#include "textutil/cp865.h"

namespace history {
namespace {

using dosenv::StopKind;
using internal::Database;
using internal::Statement;

constexpr int kBusyTimeoutMs = 10000;
constexpr std::size_t kNights = 90;
constexpr std::size_t kRacePlaces = 5;
constexpr std::size_t kFamePlaces = 3;
constexpr std::size_t kClosedForFeed = 12;
constexpr std::size_t kKinds = model::kPeriodKinds.size();

// The ten fields of Totals, in the order of the columns of `runs`.
constexpr std::array<std::int32_t model::Totals::*, 10> kTotalsFields = {
    &model::Totals::counter_a,      &model::Totals::counter_a_at_reset,
    &model::Totals::ranked_count,   &model::Totals::ranked_count_at_reset,
    &model::Totals::online_minutes, &model::Totals::online_minutes_at_reset,
    &model::Totals::counter_c,      &model::Totals::counter_c_at_reset,
    &model::Totals::counter_b,      &model::Totals::counter_b_at_reset};
constexpr std::string_view kTotalsColumns =
    "counter_a, counter_a_at_reset, ranked_count, ranked_count_at_reset, online_minutes, "
    "online_minutes_at_reset, counter_c, counter_c_at_reset, counter_b, counter_b_at_reset";

model::Totals Difference(const model::Totals& now, const model::Totals& then) {
  model::Totals out;
  for (const auto field : kTotalsFields) out.*field = model::WrappingSub(now.*field, then.*field);
  return out;
}

std::string Utf8(std::string_view cp865) { return textutil::Cp865ToUtf8(cp865); }

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Names went in as UTF-8 made from code page 865, so they come back exactly; a name a SysOp
// edited into something else comes back as near as the code page shows it.
std::string Cp865(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);  // ASCII is the same in both
  auto exact = textutil::Utf8ToCp865Exactly(utf8);
  if (auto* bytes = std::get_if<std::string>(&exact)) return std::move(*bytes);
  const auto near = textutil::Utf8ToCp865(utf8);
  return near ? near->bytes : std::string(utf8);
}

struct RunRow {
  std::int64_t id = 0;
  model::RunTime time;
  std::array<std::string, kKinds> periods;
  model::Totals totals;
};

// The users' counters at one kept run, each from the row of `counters` or `gone` that holds
// then: the user's latest row up to that run.
struct Snapshot {
  std::vector<Counters> counters;  // by user id
  std::vector<bool> present;
  std::vector<std::uint32_t> from;  // the run of that row; 0 for a user without one
  const Counters* Find(std::int64_t id) const {
    const auto index = static_cast<std::size_t>(id);
    return index < present.size() && present[index] ? &counters[index] : nullptr;
  }
};

// The users' identities: each the name as stored and its ordinal among users of that name,
// the names in one text. Tonight's users mostly come in the order they came last night, so each
// is first matched against the next identity of the last run; only a user who is not (a new
// one, a file sorted anew) is looked up in a flat index, made at the first such user.
class Identities {
 public:
  // In the order of the ids: a later identity of a name and ordinal is the account made anew.
  void Add(std::string_view name, std::uint32_t ordinal, std::int64_t id) {
    entries_.push_back({static_cast<std::uint32_t>(names_.size()),
                        static_cast<std::uint32_t>(name.size()), ordinal, id});
    names_.append(name);
  }

  // The identity of tonight's next user, if he has one. `last`: the last run's counters.
  std::optional<std::int64_t> Next(std::string_view name, std::uint32_t ordinal,
                                   const Snapshot* last) {
    // An identity in the last run's counters is its name's latest: a newer one would have
    // taken its place there.
    while (last != nullptr && cursor_ < entries_.size() && !last->Find(entries_[cursor_].id)) {
      ++cursor_;
    }
    if (last != nullptr && cursor_ < entries_.size() && Same(entries_[cursor_], name, ordinal)) {
      return entries_[cursor_++].id;
    }
    if (!indexed_) Index();
    const std::uint32_t* entry = index_.Find(
        HashOf(name, ordinal), [&](std::uint32_t k) { return Same(entries_[k], name, ordinal); });
    if (entry == nullptr) return std::nullopt;
    return entries_[*entry].id;
  }

 private:
  struct Entry {
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t ordinal;
    std::int64_t id;
  };
  static std::uint64_t HashOf(std::string_view name, std::uint32_t ordinal) {
    return std::hash<std::string_view>{}(name) ^ (std::uint64_t{ordinal} * 0x9E3779B97F4A7C15u);
  }
  bool Same(const Entry& e, std::string_view name, std::uint32_t ordinal) const {
    return e.ordinal == ordinal && std::string_view(names_).substr(e.offset, e.length) == name;
  }
  void Index() {
    indexed_ = true;
    index_.Reserve(entries_.size());
    for (std::size_t k = 0; k < entries_.size(); ++k) {
      const Entry& e = entries_[k];
      const std::string_view name = std::string_view(names_).substr(e.offset, e.length);
      const std::uint64_t hash = HashOf(name, e.ordinal);
      std::uint32_t* known =
          index_.Find(hash, [&](std::uint32_t j) { return Same(entries_[j], name, e.ordinal); });
      if (known != nullptr) {
        *known = static_cast<std::uint32_t>(k);  // the later identity
      } else {
        index_.Insert(hash, static_cast<std::uint32_t>(k));
      }
    }
  }

  std::string names_;
  std::vector<Entry> entries_;
  std::size_t cursor_ = 0;
  bool indexed_ = false;
  internal::FlatIndex index_;
};

// A stored table, by list, counter and kind.
using TableKey = std::tuple<std::string, model::Counter, model::TableKind>;

struct ClosedPeriod {
  model::PeriodSpan span;
  std::int64_t first_run = 0;
  model::Totals growth;
  std::map<std::pair<std::string, model::Counter>, model::TopTable> tables;
  std::int64_t last_run = 0;
};

struct OpenPeriod {
  bool continuing = false;  // tonight is not its first run
  std::int64_t first_run = 0;
  model::RunTime first_time;
  model::Totals first_totals;
};

const model::TopTable kEmptyTable{};

// What PRAGMA integrity_check found (its first finding, "ok" for none), or SQLite's result and
// words when it could not look.
struct CheckResult {
  int result = SQLITE_OK;
  std::string text;
};

CheckResult CheckIntegrity(const std::string& path) {
  CheckResult out;
  Database db;
  out.result = db.Open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (out.result != SQLITE_OK) {
    out.text = db.Message();
    return out;
  }
  sqlite3_busy_timeout(db.handle(), kBusyTimeoutMs);
  db.Exec("PRAGMA cache_size = -65536");
  Statement check(db, "PRAGMA integrity_check(1)");
  if (!check.ok()) {
    out.result = check.prepare_result();
    out.text = db.Message();
    return out;
  }
  int result = 0;
  while ((result = check.Step()) == SQLITE_ROW) {
    if (out.text.empty()) out.text = std::string(check.Text(0));
  }
  if (result != SQLITE_DONE) {
    out.result = result;
    out.text = db.Message();
  }
  return out;
}

// Tonight's users' counters as a table of this connection alone, `tonight_counters (user,
// calls, messages, uploads, downloads, minutes)`, in the order of `order`: a big board's
// snapshot goes in as one INSERT ... SELECT, without a million statements bound and stepped.
struct TonightRows {
  const std::vector<SeenUser>* users = nullptr;
  const std::vector<std::int64_t>* ids = nullptr;
  const std::vector<std::uint32_t>* order = nullptr;
};

struct TonightCursor {
  sqlite3_vtab_cursor base;
  std::size_t row;
};

struct TonightTable {
  sqlite3_vtab base;
  const TonightRows* rows;
};

int TonightConnect(sqlite3* db, void* aux, int /*argc*/, const char* const* /*argv*/,
                   sqlite3_vtab** table, char** /*error*/) {
  const int result = sqlite3_declare_vtab(
      db, "CREATE TABLE x (user, calls, messages, uploads, downloads, minutes)");
  if (result != SQLITE_OK) return result;
  auto* made = new TonightTable{};
  made->rows = static_cast<const TonightRows*>(aux);
  *table = &made->base;
  return SQLITE_OK;
}

int TonightBestIndex(sqlite3_vtab* /*table*/, sqlite3_index_info* info) {
  info->estimatedCost = 1e6;
  return SQLITE_OK;
}

int TonightDisconnect(sqlite3_vtab* table) {
  delete reinterpret_cast<TonightTable*>(table);
  return SQLITE_OK;
}

int TonightOpen(sqlite3_vtab* /*table*/, sqlite3_vtab_cursor** cursor) {
  auto* made = new TonightCursor{};
  *cursor = &made->base;
  return SQLITE_OK;
}

int TonightClose(sqlite3_vtab_cursor* cursor) {
  delete reinterpret_cast<TonightCursor*>(cursor);
  return SQLITE_OK;
}

const TonightRows& RowsOf(sqlite3_vtab_cursor* cursor) {
  return *reinterpret_cast<TonightTable*>(cursor->pVtab)->rows;
}

int TonightFilter(sqlite3_vtab_cursor* cursor, int /*index*/, const char* /*index_text*/,
                  int /*argc*/, sqlite3_value** /*argv*/) {
  reinterpret_cast<TonightCursor*>(cursor)->row = 0;
  return SQLITE_OK;
}

int TonightNext(sqlite3_vtab_cursor* cursor) {
  ++reinterpret_cast<TonightCursor*>(cursor)->row;
  return SQLITE_OK;
}

int TonightEof(sqlite3_vtab_cursor* cursor) {
  const TonightRows& rows = RowsOf(cursor);
  return rows.order == nullptr ||
         reinterpret_cast<TonightCursor*>(cursor)->row >= rows.order->size();
}

int TonightColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column) {
  const TonightRows& rows = RowsOf(cursor);
  const std::uint32_t i = (*rows.order)[reinterpret_cast<TonightCursor*>(cursor)->row];
  if (column == 0) {
    sqlite3_result_int64(context, (*rows.ids)[i]);
  } else {
    sqlite3_result_int64(context, (*rows.users)[i].counters[static_cast<std::size_t>(column - 1)]);
  }
  return SQLITE_OK;
}

int TonightRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
  *rowid = static_cast<sqlite3_int64>(reinterpret_cast<TonightCursor*>(cursor)->row);
  return SQLITE_OK;
}

// Eponymous only (no xCreate): the table is there on the connection without a CREATE.
const sqlite3_module kTonightModule = {
    .iVersion = 0,
    .xCreate = nullptr,
    .xConnect = TonightConnect,
    .xBestIndex = TonightBestIndex,
    .xDisconnect = TonightDisconnect,
    .xDestroy = TonightDisconnect,
    .xOpen = TonightOpen,
    .xClose = TonightClose,
    .xFilter = TonightFilter,
    .xNext = TonightNext,
    .xEof = TonightEof,
    .xColumn = TonightColumn,
    .xRowid = TonightRowid,
    .xUpdate = nullptr,
    .xBegin = nullptr,
    .xSync = nullptr,
    .xCommit = nullptr,
    .xRollback = nullptr,
    .xFindFunction = nullptr,
    .xRename = nullptr,
    .xSavepoint = nullptr,
    .xRelease = nullptr,
    .xRollbackTo = nullptr,
    .xShadowName = nullptr,
};

class SqliteHistory final : public History {
 public:
  SqliteHistory(const model::HistorySettings& settings, const model::RunTime& now)
      : path_(settings.path), week_start_(settings.week_start), now_(now) {}

  void Load();
  model::HistoryView View(const Tonight& tonight, std::string_view race_list) override;
  void Record(const Tonight& tonight, const model::HistoryView& view) override;

 private:
  [[noreturn]] void Fail(StopKind kind, std::string where) const {
    dosenv::EndRun(kind, path_, std::nullopt, std::move(where));
  }
  // A failed read: what SQLite found decides the stop.
  [[noreturn]] void ReadFailed(int result) const { ReadFailed(db_, result); }
  [[noreturn]] void ReadFailed(const Database& db, int result) const {
    switch (result & 0xFF) {
      case SQLITE_NOTADB: Fail(StopKind::kHistoryNotDatabase, db.Message());
      case SQLITE_CORRUPT: Fail(StopKind::kHistoryDamaged, db.Message());
      default: Fail(StopKind::kHistoryNotOpened, db.Message());
    }
  }
  void Prepared(const Statement& statement, StopKind kind) const { Prepared(db_, statement, kind); }
  void Prepared(const Database& db, const Statement& statement, StopKind kind) const {
    if (!statement.ok()) {
      if (kind == StopKind::kHistoryNotOpened) ReadFailed(db, statement.prepare_result());
      Fail(kind, db.Message());
    }
  }
  // Runs a query, handing each row on.
  void ForEachRow(std::string_view sql, const std::function<void(Statement&)>& bind,
                  const std::function<void(const Statement&)>& row) const {
    ForEachRowOn(db_, sql, bind, row);
  }
  void ForEachRowOn(const Database& db, std::string_view sql,
                    const std::function<void(Statement&)>& bind,
                    const std::function<void(const Statement&)>& row) const {
    Statement statement(db, sql);
    Prepared(db, statement, StopKind::kHistoryNotOpened);
    if (bind) bind(statement);
    int result = 0;
    while ((result = statement.Step()) == SQLITE_ROW) row(statement);
    if (result != SQLITE_DONE) ReadFailed(db, result);
  }
  // A read-only connection of a thread of its own. The main connection's read transaction,
  // begun before, keeps the file as it is until every reading is done.
  void OpenReader(Database& db) const {
    if (db.Open(path_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK) {
      Fail(StopKind::kHistoryNotOpened, db.Message());
    }
    sqlite3_busy_timeout(db.handle(), kBusyTimeoutMs);
  }
  std::int64_t Pragma(const char* sql) const {
    std::int64_t value = 0;
    ForEachRow(sql, nullptr, [&](const Statement& s) { value = s.Int(0); });
    return value;
  }
  void ExecOrFail(const char* sql, StopKind kind) {
    const int result = db_.Exec(sql);
    if (result != SQLITE_OK) {
      if (kind == StopKind::kHistoryNotOpened) ReadFailed(result);
      Fail(kind, db_.Message());
    }
  }
  // A write that failed: what SQLite said, then the transaction given back.
  [[noreturn]] void WriteFailed() {
    std::string words = db_.Message();
    db_.Exec("ROLLBACK");
    Fail(StopKind::kHistoryNotWritten, std::move(words));
  }
  void Step(Statement& statement) {
    if (statement.Step() != SQLITE_DONE) WriteFailed();
    statement.Reset();
  }

  void OpenAndCheck();
  // Stops the run if the integrity check found a fault; once it is done, at once.
  void AwaitCheck();
  // The check awaited and the reading's transaction ended: before anything read is used.
  void EndReading();
  void Read();
  void Migrate();
  RunRow ReadRun(const Statement& s) const;
  void ReadIdentities();
  void ReadSnapshots(const std::set<std::int64_t>& runs);
  void Resolve(const UserLog& users);
  void KeepRowsThatHold(std::int64_t run, const std::set<std::int64_t>& baselines,
                        const std::vector<std::uint32_t>& changed,
                        const std::vector<std::uint32_t>& gone);

  std::string path_;
  model::WeekStart week_start_;
  model::RunTime now_;
  Database db_;
  std::int64_t version_ = internal::kSchemaVersion;
  std::future<CheckResult> check_;
  bool read_ended_ = false;

  std::optional<RunRow> last_;
  std::array<std::string, kKinds> tonight_ids_;
  std::array<OpenPeriod, kKinds> open_;
  std::array<std::optional<ClosedPeriod>, kKinds> closed_;
  std::array<std::vector<ClosedPeriod>, kKinds> recent_closed_;  // newest first
  std::array<bool, kKinds> closes_tonight_{};
  std::map<std::int64_t, Snapshot> snapshots_;
  std::map<TableKey, model::TopTable> previous_tables_;
  std::vector<model::FameEntry> fame_;
  std::vector<model::NightTotals> nights_;
  std::vector<std::pair<std::int64_t, model::RunTime>> month_runs_;

  Identities identities_;
  std::int64_t next_user_id_ = 1;

  // Tonight's users' identities, once resolved.
  bool resolved_ = false;
  std::vector<std::int64_t> user_ids_;
  std::vector<bool> user_is_new_;
  TonightRows tonight_rows_;

  // The identities and the kept runs' counters, read beside the check and the scan; last, so
  // that they are waited for before what they fill goes.
  std::future<void> identities_read_;
  std::future<void> snapshots_read_;
};

void SqliteHistory::OpenAndCheck() {
  std::error_code error;
  const bool exists = std::filesystem::exists(path_, error);
  // A new history's folder is made at its first run; only the last folder of the path, so that
  // a mistyped path is not built up.
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  if (!exists && !folder.empty() && !std::filesystem::exists(folder, error)) {
    std::filesystem::create_directory(folder, error);
  }
  // The connection is used by this thread alone: without SQLite's mutexes, each of a big
  // board's million rows costs a few calls less.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (exists ? 0 : SQLITE_OPEN_CREATE);
  if (db_.Open(path_, flags) != SQLITE_OK) Fail(StopKind::kHistoryNotOpened, db_.Message());
  sqlite3_busy_timeout(db_.handle(), kBusyTimeoutMs);
  if (sqlite3_create_module_v2(db_.handle(), "tonight_counters", &kTonightModule, &tonight_rows_,
                               nullptr) != SQLITE_OK) {
    Fail(StopKind::kHistoryNotOpened, db_.Message());
  }
  // The default rollback journal, synced at every commit: a night is there whole or not at all.
  ExecOrFail("PRAGMA synchronous = FULL", StopKind::kHistoryNotOpened);
  // A big board's night rewrites a snapshot of every user: with SQLite's default cache of 2 MB
  // its pages would be written and read again many times over.
  ExecOrFail("PRAGMA cache_size = -65536", StopKind::kHistoryNotOpened);

  ExecOrFail("BEGIN", StopKind::kHistoryNotOpened);
  const std::int64_t pages = Pragma("PRAGMA page_count");
  if (pages == 0) {
    // A new file, or an empty one: the schema goes in before anything is read.
    ExecOrFail("COMMIT", StopKind::kHistoryNotOpened);
    // Pages of 16 kilobytes: a big board's snapshot of a million users fills a quarter as many
    // pages, each written, journaled and checked once. Without effect once the file has its
    // first page.
    ExecOrFail("PRAGMA page_size = 16384", StopKind::kHistoryNotOpened);
    ExecOrFail("BEGIN IMMEDIATE", StopKind::kHistoryNotWritten);
    // Another run may have made it meanwhile; a write transaction has already given an empty
    // file its first page, so the schema tells.
    if (Pragma("SELECT count(*) FROM sqlite_master") == 0) {
      ExecOrFail(internal::kSchemaVersion1, StopKind::kHistoryNotWritten);
      ExecOrFail(internal::kFameTable, StopKind::kHistoryNotWritten);
      ExecOrFail(internal::kGoneTable, StopKind::kHistoryNotWritten);
      const std::string pragmas =
          "PRAGMA application_id = " + std::to_string(internal::kApplicationId) +
          "; PRAGMA user_version = " + std::to_string(internal::kSchemaVersion);
      ExecOrFail(pragmas.c_str(), StopKind::kHistoryNotWritten);
    }
    ExecOrFail("COMMIT", StopKind::kHistoryNotWritten);
    ExecOrFail("BEGIN", StopKind::kHistoryNotOpened);
  }
  const std::int64_t application_id = Pragma("PRAGMA application_id");
  if (application_id != internal::kApplicationId) {
    Fail(StopKind::kHistoryNotDatabase, "an SQLite database of another program (application id " +
                                            std::to_string(application_id) + ")");
  }
  version_ = Pragma("PRAGMA user_version");
  if (version_ > internal::kSchemaVersion) {
    Fail(StopKind::kHistoryTooNew, "schema " + std::to_string(version_) + ", this program knows " +
                                       std::to_string(internal::kSchemaVersion));
  }
  if (version_ < 1) {
    Fail(StopKind::kHistoryNotDatabase, "schema " + std::to_string(version_));
  }
  // Every table of the schema, so that a database that only claims to be a history is refused
  // before any of it is read.
  std::vector<std::string> tables = {"runs",   "boards", "names",    "places",
                                     "tables", "users",  "counters", "periods"};
  if (version_ >= 2) tables.push_back("fame");
  if (version_ >= 3) tables.push_back("gone");
  for (const std::string& table : tables) {
    std::int64_t found = 0;
    ForEachRow(
        "SELECT count(*) FROM sqlite_master WHERE name = ?",
        [&](Statement& s) { s.Bind(1, table); }, [&](const Statement& s) { found = s.Int(0); });
    if (found == 0) Fail(StopKind::kHistoryNotDatabase, "no table " + table);
  }
  // The check reads every page; on its own connection it does so while this one reads what the
  // run needs and the run reads the user file. This connection's read transaction holds the
  // file as it is until both are done, and nothing is written, or taken from what was read,
  // before the check has found no fault.
  check_ = std::async(std::launch::async, CheckIntegrity, path_);
}

void SqliteHistory::AwaitCheck() {
  if (!check_.valid()) return;
  const CheckResult found = check_.get();
  if (found.result != SQLITE_OK) {
    switch (found.result & 0xFF) {
      case SQLITE_NOTADB: Fail(StopKind::kHistoryNotDatabase, found.text);
      case SQLITE_CORRUPT: Fail(StopKind::kHistoryDamaged, found.text);
      default: Fail(StopKind::kHistoryNotOpened, found.text);
    }
  }
  if (found.text != "ok") Fail(StopKind::kHistoryDamaged, found.text);
}

RunRow SqliteHistory::ReadRun(const Statement& s) const {
  RunRow run;
  run.id = s.Int(0);
  const auto time = ParseTimeText(s.Text(1));
  if (!time) Fail(StopKind::kHistoryDamaged, "run " + std::to_string(run.id) + " has no time");
  run.time = *time;
  for (std::size_t k = 0; k < kKinds; ++k)
    run.periods[k] = std::string(s.Text(static_cast<int>(2 + k)));
  for (std::size_t f = 0; f < kTotalsFields.size(); ++f) {
    run.totals.*kTotalsFields[f] = s.Int32(static_cast<int>(5 + f));
  }
  return run;
}

// Where the rows of `counters` go, one call per row from inside SQLite: a big board's rows
// are millions, each stepped and read column by column no more. They come in the order of
// their runs; each sets the user's counters at every kept run from its own on, as does each
// row of `gone`, taken in between in the order of its run.
struct SnapshotSink {
  std::vector<std::pair<std::int64_t, Snapshot*>> kept;     // by run
  std::vector<std::pair<std::int64_t, std::int64_t>> gone;  // run and user, by run
  std::size_t next_gone = 0;
  std::int64_t users = 0;  // ids from 0 to this, one past the highest
  std::int64_t run = -1;

  void Set(std::int64_t row_run, std::int64_t user, const Counters* counters) {
    // An id beyond the users' is not to be: the snapshots are not made to hold it.
    if (user < 0 || user >= users) return;
    const auto id = static_cast<std::size_t>(user);
    for (auto& [kept_run, snapshot] : kept) {
      if (kept_run < row_run) continue;
      snapshot->present[id] = counters != nullptr;
      if (counters != nullptr) snapshot->counters[id] = *counters;
      snapshot->from[id] = static_cast<std::uint32_t>(row_run);
    }
  }
  void GoneBefore(std::int64_t row_run) {
    for (; next_gone < gone.size() && gone[next_gone].first < row_run; ++next_gone) {
      Set(gone[next_gone].first, gone[next_gone].second, nullptr);
    }
  }
};

std::int32_t Int32Of(sqlite3_value* value) {
  // Stored values are the host's 32-bit fields; their bits come back as they went in.
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(sqlite3_value_int64(value))));
}

void TakeCounters(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
  auto* sink = static_cast<SnapshotSink*>(sqlite3_user_data(context));
  const std::int64_t run = sqlite3_value_int64(argv[0]);
  if (run != sink->run) {
    sink->run = run;
    sink->GoneBefore(run);
  }
  Counters counters{};
  for (std::size_t c = 0; c < 5; ++c) counters[c] = Int32Of(argv[2 + c]);
  sink->Set(run, sqlite3_value_int64(argv[1]), &counters);
  sqlite3_result_int(context, 0);
}

void SqliteHistory::ReadIdentities() {
  Database db;
  OpenReader(db);
  ForEachRowOn(db, "SELECT id, name, ordinal FROM users ORDER BY id", nullptr,
               [&](const Statement& s) {
                 const std::string_view name = s.Text(1);
                 const auto ordinal = static_cast<std::uint32_t>(s.Int(2));
                 if (IsAscii(name)) {
                   identities_.Add(name, ordinal, s.Int(0));
                 } else {
                   identities_.Add(Cp865(name), ordinal, s.Int(0));
                 }
               });
}

void SqliteHistory::ReadSnapshots(const std::set<std::int64_t>& runs) {
  SnapshotSink sink;
  sink.users = next_user_id_;
  for (const std::int64_t run : runs) {
    Snapshot& snapshot = snapshots_[run];
    snapshot.present.resize(static_cast<std::size_t>(next_user_id_));
    snapshot.counters.resize(static_cast<std::size_t>(next_user_id_));
    snapshot.from.resize(static_cast<std::size_t>(next_user_id_));
    sink.kept.emplace_back(run, &snapshot);
  }
  Database db;
  OpenReader(db);
  ForEachRowOn(db, "SELECT run, user FROM gone ORDER BY run, user", nullptr,
               [&](const Statement& s) { sink.gone.emplace_back(s.Int(0), s.Int(1)); });
  // The function lives as long as the connection, which goes with the sink.
  if (sqlite3_create_function_v2(db.handle(), "take_counters", 7, SQLITE_UTF8, &sink, TakeCounters,
                                 nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail(StopKind::kHistoryNotOpened, db.Message());
  }
  // Every row: each holds at one kept run at least, the others are deleted as they stop to.
  ForEachRowOn(db,
               "SELECT sum(take_counters(run, user, calls, messages, uploads, downloads, minutes)) "
               "FROM counters ORDER BY run, user",
               nullptr, [](const Statement&) {});
  sink.GoneBefore(std::numeric_limits<std::int64_t>::max());
}

void SqliteHistory::Migrate() {
  ExecOrFail("BEGIN IMMEDIATE", StopKind::kHistoryNotWritten);
  const std::int64_t found = Pragma("PRAGMA user_version");
  if (found < internal::kSchemaVersion) {
    if (found < 2) {
      ExecOrFail(internal::kFameTable, StopKind::kHistoryNotWritten);
      ExecOrFail(internal::kFillFame, StopKind::kHistoryNotWritten);
    }
    ExecOrFail(internal::kGoneTable, StopKind::kHistoryNotWritten);
    ExecOrFail(internal::kFillGone, StopKind::kHistoryNotWritten);
    const std::string pragma = "PRAGMA user_version = " + std::to_string(internal::kSchemaVersion);
    ExecOrFail(pragma.c_str(), StopKind::kHistoryNotWritten);
  }
  ExecOrFail("COMMIT", StopKind::kHistoryNotWritten);
  ExecOrFail("BEGIN", StopKind::kHistoryNotOpened);
  version_ = internal::kSchemaVersion;
}

void SqliteHistory::Load() {
  OpenAndCheck();
  try {
    Read();
  } catch (...) {
    // A damaged file is refused as damaged, whatever its reading ran into.
    AwaitCheck();
    throw;
  }
}

void SqliteHistory::EndReading() {
  if (read_ended_) return;
  read_ended_ = true;
  AwaitCheck();
  if (identities_read_.valid()) identities_read_.get();
  if (snapshots_read_.valid()) snapshots_read_.get();
  ExecOrFail("COMMIT", StopKind::kHistoryNotOpened);
}

void SqliteHistory::Read() {
  const std::string runs_columns = "id, time, week, month, year, " + std::string(kTotalsColumns);
  ForEachRow("SELECT " + runs_columns + " FROM runs ORDER BY id DESC LIMIT 1", nullptr,
             [&](const Statement& s) { last_ = ReadRun(s); });
  if (last_ && now_ < last_->time) {
    Fail(StopKind::kHistoryClockBehind,
         "last run " + TimeText(last_->time) + ", this run " + TimeText(now_));
  }
  if (version_ < internal::kSchemaVersion) {
    AwaitCheck();
    ExecOrFail("COMMIT", StopKind::kHistoryNotOpened);
    Migrate();
  }

  std::map<std::int64_t, RunRow> runs_read;
  const auto run_by_id = [&](std::int64_t id) -> const RunRow& {
    auto found = runs_read.find(id);
    if (found != runs_read.end()) return found->second;
    std::optional<RunRow> run;
    ForEachRow(
        "SELECT " + runs_columns + " FROM runs WHERE id = ?", [&](Statement& s) { s.Bind(1, id); },
        [&](const Statement& s) { run = ReadRun(s); });
    if (!run)
      Fail(StopKind::kHistoryDamaged,
           "a period names run " + std::to_string(id) + ", which is missing");
    return runs_read.emplace(id, *run).first->second;
  };

  for (std::size_t k = 0; k < kKinds; ++k) {
    const model::PeriodKind kind = model::kPeriodKinds[k];
    tonight_ids_[k] = PeriodId(kind, now_, week_start_);
    open_[k].continuing = last_ && last_->periods[k] == tonight_ids_[k];
    closes_tonight_[k] = last_ && !open_[k].continuing;
    if (open_[k].continuing) {
      std::optional<std::int64_t> first;
      ForEachRow(
          "SELECT first_run FROM periods WHERE kind = ? AND id = ?",
          [&](Statement& s) { s.Bind(1, PeriodKindName(kind)).Bind(2, tonight_ids_[k]); },
          [&](const Statement& s) { first = s.Int(0); });
      if (!first) Fail(StopKind::kHistoryDamaged, "period " + tonight_ids_[k] + " is missing");
      const RunRow& run = run_by_id(*first);
      open_[k].first_run = run.id;
      open_[k].first_time = run.time;
      open_[k].first_totals = run.totals;
    }
    // The last closed period, and for the feed the closed weeks and months before it.
    const std::size_t wanted = kind == model::PeriodKind::kYear ? 1 : kClosedForFeed;
    ForEachRow(
        "SELECT id, first_run, last_run FROM periods WHERE kind = ? AND id <> ? "
        "ORDER BY last_run DESC LIMIT ?",
        [&](Statement& s) {
          s.Bind(1, PeriodKindName(kind)).Bind(2, tonight_ids_[k]);
          s.Bind(3, static_cast<std::int64_t>(wanted));
        },
        [&](const Statement& s) {
          ClosedPeriod& closed = recent_closed_[k].emplace_back();
          closed.span.kind = kind;
          closed.span.id = std::string(s.Text(0));
          closed.first_run = s.Int(1);
          closed.last_run = s.Int(2);
        });
    for (ClosedPeriod& closed : recent_closed_[k]) {
      const RunRow& first = run_by_id(closed.first_run);
      const RunRow& last = run_by_id(closed.last_run);
      closed.span.first_run = first.time;
      closed.span.last_run = last.time;
      closed.growth = Difference(last.totals, first.totals);
      ForEachRow(
          "SELECT list, counter, place, name, value FROM tables WHERE run = ? AND kind = ?",
          [&](Statement& s) { s.Bind(1, last.id).Bind(2, TableKindName(TableKindOf(kind))); },
          [&](const Statement& s) {
            const auto counter = CounterNamed(s.Text(1));
            const std::int64_t place = s.Int(2);
            if (!counter || place < 1 || place > static_cast<std::int64_t>(model::kTopPlaces))
              return;
            model::TopTable& table = closed.tables[{std::string(s.Text(0)), *counter}];
            table[static_cast<std::size_t>(place - 1)] = {model::TopName(Cp865(s.Text(3))),
                                                          s.Int32(4)};
          });
    }
    if (!recent_closed_[k].empty()) closed_[k] = recent_closed_[k].front();
  }

  if (last_) {
    ForEachRow(
        "SELECT list, counter, kind, place, name, value FROM tables WHERE run = ?",
        [&](Statement& s) { s.Bind(1, last_->id); },
        [&](const Statement& s) {
          const auto counter = CounterNamed(s.Text(1));
          const auto kind = TableKindNamed(s.Text(2));
          const std::int64_t place = s.Int(3);
          if (!counter || !kind || place < 1 ||
              place > static_cast<std::int64_t>(model::kTopPlaces))
            return;
          model::TopTable& table = previous_tables_[{std::string(s.Text(0)), *counter, *kind}];
          table[static_cast<std::size_t>(place - 1)] = {model::TopName(Cp865(s.Text(4))),
                                                        s.Int32(5)};
        });
  }
  {
    std::int64_t rows = 0;
    std::int64_t highest = 0;
    ForEachRow("SELECT count(*), ifnull(max(id), 0) FROM users", nullptr, [&](const Statement& s) {
      rows = s.Int(0);
      highest = s.Int(1);
    });
    next_user_id_ = std::max<std::int64_t>(highest + 1, 1);
    // The ids are 1 to the number of users; the snapshots are made to their size. Other ids
    // than those are first checked.
    if (highest > rows) AwaitCheck();
  }
  // A big board's users and their counters are most of what is read: each on a connection of
  // its own, beside the check and the run's scan; the view waits for them.
  identities_read_ = std::async(std::launch::async, [this] { ReadIdentities(); });
  if (last_) {
    std::set<std::int64_t> runs = {last_->id};
    for (std::size_t k = 0; k < kKinds; ++k) {
      if (open_[k].continuing) runs.insert(open_[k].first_run);
      // A period that closes tonight lets go of its first run's counters: they are read so
      // that the rows that held only for it are known.
      if (closes_tonight_[k] && closed_[k]) runs.insert(closed_[k]->first_run);
    }
    snapshots_read_ = std::async(std::launch::async, [this, runs] { ReadSnapshots(runs); });
  }

  ForEachRow("SELECT kind, period, list, counter, place, name, value FROM fame ORDER BY rowid",
             nullptr, [&](const Statement& s) {
               const auto counter = CounterNamed(s.Text(3));
               const std::int64_t place = s.Int(4);
               if (!counter || place < 1 || place > static_cast<std::int64_t>(kFamePlaces)) return;
               fame_.push_back({.kind = s.Text(0) == "year" ? model::PeriodKind::kYear
                                                            : model::PeriodKind::kMonth,
                                .period = std::string(s.Text(1)),
                                .list = std::string(s.Text(2)),
                                .counter = *counter,
                                .place = static_cast<std::uint8_t>(place),
                                .name = model::TopName(Cp865(s.Text(5))),
                                .value = s.Int32(6)});
             });

  ForEachRow(
      "SELECT " + runs_columns + " FROM runs ORDER BY id DESC LIMIT " + std::to_string(kNights - 1),
      nullptr, [&](const Statement& s) {
        const RunRow run = ReadRun(s);
        nights_.push_back({run.time, run.totals});
      });
  std::reverse(nights_.begin(), nights_.end());

  constexpr std::size_t kMonth = 1;
  if (open_[kMonth].continuing) {
    ForEachRow(
        "SELECT id, time FROM runs WHERE month = ? ORDER BY id",
        [&](Statement& s) { s.Bind(1, tonight_ids_[kMonth]); },
        [&](const Statement& s) {
          const auto time = ParseTimeText(s.Text(1));
          if (time) month_runs_.emplace_back(s.Int(0), *time);
        });
  }
}

void SqliteHistory::Resolve(const UserLog& users) {
  if (resolved_) return;
  resolved_ = true;
  const Snapshot* last = last_ ? &snapshots_.at(last_->id) : nullptr;
  user_ids_.resize(users.users().size());
  user_is_new_.resize(users.users().size());
  for (std::size_t i = 0; i < users.users().size(); ++i) {
    const SeenUser& user = users.users()[i];
    const std::optional<std::int64_t> found = identities_.Next(user.name, user.ordinal, last);
    bool fresh = !found;
    if (!fresh && last != nullptr) {
      // Any counter lower than last night's: the account was deleted and another made with
      // its name, who starts from nothing.
      if (const Counters* before = last->Find(*found)) {
        for (std::size_t c = 0; c < 5; ++c) fresh = fresh || user.counters[c] < (*before)[c];
      }
    }
    user_ids_[i] = fresh ? next_user_id_++ : *found;
    user_is_new_[i] = fresh;
  }
}

model::HistoryView SqliteHistory::View(const Tonight& tonight, std::string_view race_list) {
  EndReading();
  Resolve(tonight.users);
  const std::vector<ListKey> lists = ListsOf(tonight.own_bulletin, tonight.lists);
  model::HistoryView view;
  view.time = now_;
  view.race_list = std::string(race_list);

  const auto previous = [&](const ListKey& list, model::TableKind kind) -> const model::TopTable* {
    if (!last_) return nullptr;
    const auto found = previous_tables_.find({list.list, list.counter, kind});
    return found == previous_tables_.end() ? &kEmptyTable : &found->second;
  };
  for (std::size_t i = 0; i < lists.size(); ++i) {
    const model::TopTable& all_time =
        i == 0 ? tonight.standings.all_time_top : tonight.standings.lists[i - 1].all_time_top;
    const model::TopTable& since_reset =
        i == 0 ? tonight.standings.period_top : tonight.standings.lists[i - 1].period_top;
    for (const auto& [kind, table] : {std::pair{model::TableKind::kAllTime, &all_time},
                                      std::pair{model::TableKind::kSinceReset, &since_reset}}) {
      view.tables.push_back({.list = lists[i].list,
                             .counter = lists[i].counter,
                             .kind = kind,
                             .places = *table,
                             .movement = MovementOf(*table, previous(lists[i], kind))});
    }
  }

  // Every open period's growth tables in one pass over the users.
  std::vector<GrowthTables> growth(kKinds, GrowthTables(lists));
  std::array<const Snapshot*, kKinds> baselines{};
  for (std::size_t k = 0; k < kKinds; ++k) {
    if (open_[k].continuing) baselines[k] = &snapshots_.at(open_[k].first_run);
  }
  const Counters zero{};
  const std::vector<SeenUser>& users = tonight.users.users();
  for (std::size_t i = 0; i < users.size(); ++i) {
    if (users[i].rank == RankAs::kNever) continue;
    GrowthTables::NameOf name_of;  // made once for all the periods' tables
    for (std::size_t k = 0; k < kKinds; ++k) {
      if (baselines[k] == nullptr) continue;
      const Counters* baseline = user_is_new_[i] ? nullptr : baselines[k]->Find(user_ids_[i]);
      growth[k].Offer(users[i], baseline != nullptr ? *baseline : zero, tonight.exclusions,
                      name_of);
    }
  }
  for (std::size_t k = 0; k < kKinds; ++k) {
    const model::PeriodKind kind = model::kPeriodKinds[k];
    model::PeriodStandings standings;
    standings.span = {.kind = kind,
                      .id = tonight_ids_[k],
                      .first_run = open_[k].continuing ? open_[k].first_time : now_,
                      .last_run = now_};
    if (open_[k].continuing) standings.growth = Difference(tonight.totals, open_[k].first_totals);
    for (std::size_t i = 0; i < lists.size(); ++i) {
      const model::TableKind table_kind = TableKindOf(kind);
      standings.tables.push_back(
          {.list = lists[i].list,
           .counter = lists[i].counter,
           .kind = table_kind,
           .places = growth[k].tables()[i],
           .movement = open_[k].continuing
                           ? MovementOf(growth[k].tables()[i], previous(lists[i], table_kind))
                           : model::TableMovement{}});
    }
    view.open.push_back(std::move(standings));

    if (closed_[k]) {
      model::PeriodStandings last;
      last.span = closed_[k]->span;
      last.growth = closed_[k]->growth;
      for (const ListKey& list : lists) {
        const auto found = closed_[k]->tables.find({list.list, list.counter});
        last.tables.push_back(
            {.list = list.list,
             .counter = list.counter,
             .kind = TableKindOf(kind),
             .places = found == closed_[k]->tables.end() ? model::TopTable{} : found->second,
             .movement = {}});
      }
      view.last_closed.push_back(std::move(last));
    }
  }

  // The feed's closed weeks and months, newest first: each with the tables it had then.
  for (const std::size_t k : {std::size_t{0}, std::size_t{1}}) {
    for (const ClosedPeriod& closed : recent_closed_[k]) {
      model::PeriodStandings standings{.span = closed.span, .growth = closed.growth, .tables = {}};
      for (const auto& [key, places] : closed.tables) {
        standings.tables.push_back({.list = key.first,
                                    .counter = key.second,
                                    .kind = TableKindOf(closed.span.kind),
                                    .places = places,
                                    .movement = {},
                                    .users = {}});
      }
      view.closed.push_back(std::move(standings));
    }
  }
  std::stable_sort(view.closed.begin(), view.closed.end(),
                   [](const model::PeriodStandings& a, const model::PeriodStandings& b) {
                     return a.span.last_run > b.span.last_run;
                   });
  view.fame = fame_;
  for (const model::PeriodStandings& closed : view.last_closed) {
    const std::size_t k = static_cast<std::size_t>(closed.span.kind);
    if (closed.span.kind == model::PeriodKind::kWeek || !closes_tonight_[k]) continue;
    for (const model::RunTable& table : closed.tables) {
      for (std::size_t place = 0; place < kFamePlaces && !table.places[place].name.empty();
           ++place) {
        view.fame.push_back({.kind = closed.span.kind,
                             .period = closed.span.id,
                             .list = table.list,
                             .counter = table.counter,
                             .place = static_cast<std::uint8_t>(place + 1),
                             .name = table.places[place].name,
                             .value = table.places[place].value});
      }
    }
  }

  view.nights = nights_;
  view.nights.push_back({now_, tonight.totals});
  if (view.nights.size() > kNights) view.nights.erase(view.nights.begin());
  for (const auto& [id, time] : month_runs_) view.month_nights.push_back(time);
  view.month_nights.push_back(now_);

  constexpr std::size_t kMonth = 1;
  const model::PeriodStandings& month = view.open[kMonth];
  const auto race = std::find_if(month.tables.begin(), month.tables.end(),
                                 [&](const model::RunTable& t) { return t.list == race_list; });
  if (race != month.tables.end()) {
    std::map<std::int64_t, std::size_t> night_of;
    for (std::size_t n = 0; n < month_runs_.size(); ++n) night_of[month_runs_[n].first] = n;
    for (std::size_t place = 0; place < kRacePlaces && !race->places[place].name.empty(); ++place) {
      model::RaceLine line{.name = race->places[place].name, .values = {}};
      line.values.resize(view.month_nights.size());
      line.values.back() = race->places[place].value;
      view.month_race.push_back(std::move(line));
    }
    if (!month_runs_.empty() && !view.month_race.empty()) {
      ForEachRow(
          // By the month's runs' ids, so that only this month's places are read.
          "SELECT run, name, value FROM tables WHERE run BETWEEN ? AND ? AND kind = 'month' "
          "AND list = ? AND counter = ?",
          [&](Statement& s) {
            s.Bind(1, month_runs_.front().first).Bind(2, month_runs_.back().first);
            s.Bind(3, race_list).Bind(4, model::CounterName(race->counter));
          },
          [&](const Statement& s) {
            const auto night = night_of.find(s.Int(0));
            if (night == night_of.end()) return;
            const model::TopName name(Cp865(s.Text(1)));
            for (model::RaceLine& line : view.month_race) {
              if (line.name == name) line.values[night->second] = s.Int32(2);
            }
          });
    }
  }
  return view;
}

void SqliteHistory::Record(const Tonight& tonight, const model::HistoryView& view) {
  EndReading();
  Resolve(tonight.users);
  if (db_.Exec("BEGIN IMMEDIATE") != SQLITE_OK) WriteFailed();
  {
    // Another run may have recorded since this one opened the history.
    std::optional<std::int64_t> latest;
    Statement s(db_, "SELECT max(id) FROM runs");
    if (!s.ok() || s.Step() != SQLITE_ROW) WriteFailed();
    if (!s.IsNull(0)) latest = s.Int(0);
    if (latest != (last_ ? std::optional<std::int64_t>(last_->id) : std::nullopt)) {
      db_.Exec("ROLLBACK");
      Fail(StopKind::kHistoryNotWritten, "another run recorded a night since this one began");
    }
  }

  std::int64_t run_id = 0;
  {
    Statement s(db_, "INSERT INTO runs (time, reset_date, week, month, year, users, " +
                         std::string(kTotalsColumns) +
                         ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!s.ok()) WriteFailed();
    s.Bind(1, TimeText(now_)).Bind(2, ResetDateText(tonight.reset_date));
    for (std::size_t k = 0; k < kKinds; ++k) s.Bind(static_cast<int>(3 + k), tonight_ids_[k]);
    s.Bind(6, static_cast<std::int64_t>(tonight.users.users().size()));
    for (std::size_t f = 0; f < kTotalsFields.size(); ++f) {
      s.Bind(static_cast<int>(7 + f), std::int64_t{tonight.totals.*kTotalsFields[f]});
    }
    Step(s);
    run_id = sqlite3_last_insert_rowid(db_.handle());
  }
  {
    // A table and a name get their number once, when first seen.
    Statement add_board(db_, "INSERT OR IGNORE INTO boards (list, counter, kind) VALUES (?, ?, ?)");
    Statement board_id(db_, "SELECT id FROM boards WHERE list = ? AND counter = ? AND kind = ?");
    Statement add_name(db_, "INSERT OR IGNORE INTO names (name) VALUES (?)");
    Statement name_id(db_, "SELECT id FROM names WHERE name = ?");
    Statement s(db_, "INSERT INTO places (run, board, place, name, value) VALUES (?, ?, ?, ?, ?)");
    if (!add_board.ok() || !board_id.ok() || !add_name.ok() || !name_id.ok() || !s.ok()) {
      WriteFailed();
    }
    const auto id_of = [&](Statement& select) {
      if (select.Step() != SQLITE_ROW) WriteFailed();
      const std::int64_t id = select.Int(0);
      select.Reset();
      return id;
    };
    std::map<std::string, std::int64_t> names;
    const auto insert = [&](const model::RunTable& table) {
      if (table.places[0].name.empty()) return;
      const std::string_view counter = model::CounterName(table.counter);
      const std::string_view kind = TableKindName(table.kind);
      add_board.Bind(1, table.list).Bind(2, counter).Bind(3, kind);
      Step(add_board);
      board_id.Bind(1, table.list).Bind(2, counter).Bind(3, kind);
      const std::int64_t board = id_of(board_id);
      for (std::size_t place = 0; place < model::kTopPlaces; ++place) {
        if (table.places[place].name.empty()) continue;
        const std::string name = Utf8(table.places[place].name);
        auto known = names.find(name);
        if (known == names.end()) {
          add_name.Bind(1, name);
          Step(add_name);
          name_id.Bind(1, name);
          known = names.emplace(name, id_of(name_id)).first;
        }
        s.Bind(1, run_id).Bind(2, board).Bind(3, static_cast<std::int64_t>(place + 1));
        s.Bind(4, known->second).Bind(5, std::int64_t{table.places[place].value});
        Step(s);
      }
    };
    for (const model::RunTable& table : view.tables) insert(table);
    for (const model::PeriodStandings& period : view.open) {
      for (const model::RunTable& table : period.tables) insert(table);
    }
  }
  const std::vector<SeenUser>& users = tonight.users.users();
  {
    Statement s(db_, "INSERT INTO users (id, name, ordinal) VALUES (?, ?, ?)");
    if (!s.ok()) WriteFailed();
    for (std::size_t i = 0; i < users.size(); ++i) {
      if (!user_is_new_[i]) continue;
      s.Bind(1, user_ids_[i]).Bind(2, Utf8(users[i].name)).Bind(3, std::int64_t{users[i].ordinal});
      Step(s);
    }
  }
  std::vector<std::uint32_t> changed;  // tonight's users whose counters get a row
  std::vector<std::uint32_t> gone;     // ids in the last run's counters not in the file tonight
  {
    const Snapshot* last = last_ ? &snapshots_.at(last_->id) : nullptr;
    std::vector<bool> seen(static_cast<std::size_t>(next_user_id_));
    for (std::size_t i = 0; i < users.size(); ++i) {
      const auto id = static_cast<std::size_t>(user_ids_[i]);
      seen[id] = true;
      const Counters* before =
          last != nullptr && !user_is_new_[i] ? last->Find(user_ids_[i]) : nullptr;
      if (before == nullptr || *before != users[i].counters) {
        changed.push_back(static_cast<std::uint32_t>(i));
      }
    }
    if (last != nullptr) {
      for (std::size_t id = 0; id < last->present.size(); ++id) {
        if (last->present[id] && !seen[id]) gone.push_back(static_cast<std::uint32_t>(id));
      }
    }
  }
  {
    // In the order of the key, so that the b-tree grows at its end.
    if (!std::is_sorted(changed.begin(), changed.end(), [&](std::uint32_t a, std::uint32_t b) {
          return user_ids_[a] < user_ids_[b];
        })) {
      std::sort(changed.begin(), changed.end(),
                [&](std::uint32_t a, std::uint32_t b) { return user_ids_[a] < user_ids_[b]; });
    }
    tonight_rows_ = {.users = &users, .ids = &user_ids_, .order = &changed};
    Statement s(db_,
                "INSERT INTO counters (run, user, calls, messages, uploads, downloads, minutes) "
                "SELECT ?, user, calls, messages, uploads, downloads, minutes "
                "FROM tonight_counters");
    if (!s.ok()) WriteFailed();
    s.Bind(1, run_id);
    Step(s);
    tonight_rows_ = {};
  }
  std::set<std::int64_t> baselines;  // the first runs of the periods open after tonight
  {
    Statement update(db_, "UPDATE periods SET last_run = ? WHERE kind = ? AND id = ?");
    Statement insert(db_,
                     "INSERT INTO periods (kind, id, first_run, last_run) VALUES (?, ?, ?, ?)");
    if (!update.ok() || !insert.ok()) WriteFailed();
    for (std::size_t k = 0; k < kKinds; ++k) {
      const std::string_view kind = PeriodKindName(model::kPeriodKinds[k]);
      if (open_[k].continuing) {
        update.Bind(1, run_id).Bind(2, kind).Bind(3, tonight_ids_[k]);
        Step(update);
        baselines.insert(open_[k].first_run);
      } else {
        insert.Bind(1, kind).Bind(2, tonight_ids_[k]).Bind(3, run_id).Bind(4, run_id);
        Step(insert);
      }
    }
  }
  KeepRowsThatHold(run_id, baselines, changed, gone);
  {
    Statement s(db_,
                "INSERT INTO fame (kind, period, list, counter, place, name, value) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)");
    if (!s.ok()) WriteFailed();
    for (std::size_t f = fame_.size(); f < view.fame.size(); ++f) {
      const model::FameEntry& entry = view.fame[f];
      s.Bind(1, PeriodKindName(entry.kind)).Bind(2, entry.period).Bind(3, entry.list);
      s.Bind(4, model::CounterName(entry.counter)).Bind(5, std::int64_t{entry.place});
      s.Bind(6, Utf8(entry.name)).Bind(7, std::int64_t{entry.value});
      Step(s);
    }
  }
  if (db_.Exec("COMMIT") != SQLITE_OK) WriteFailed();
}

// After tonight's rows of `counters`: a user's row that holds at no kept run any more (the
// periods' first runs and tonight) is deleted, and tonight's rows of `gone` go in where they
// hold. The rows each user had are those that held at the kept runs read at opening.
void SqliteHistory::KeepRowsThatHold(std::int64_t run, const std::set<std::int64_t>& baselines,
                                     const std::vector<std::uint32_t>& changed,
                                     const std::vector<std::uint32_t>& gone) {
  Statement add_gone(db_, "INSERT INTO gone (run, user) VALUES (?, ?)");
  Statement drop_counters(db_, "DELETE FROM counters WHERE run = ? AND user = ?");
  Statement drop_gone(db_, "DELETE FROM gone WHERE run = ? AND user = ?");
  if (!add_gone.ok() || !drop_counters.ok() || !drop_gone.ok()) WriteFailed();
  if (!last_) return;  // the first night: tonight's rows are all there are

  const Snapshot& last = snapshots_.at(last_->id);
  const std::size_t known = last.present.size();  // tonight's new ids have no rows before
  enum : std::uint8_t { kNoRow, kCountersRow, kGoneRow };
  std::vector<std::uint8_t> tonight(known, kNoRow);
  for (const std::uint32_t i : changed) {
    const auto id = static_cast<std::size_t>(user_ids_[i]);
    if (id < known) tonight[id] = kCountersRow;
  }
  for (const std::uint32_t id : gone) tonight[id] = kGoneRow;

  struct Row {
    std::uint32_t run;
    bool gone;
    bool operator==(const Row&) const = default;
  };
  std::vector<const Snapshot*> kept_baselines;
  kept_baselines.reserve(baselines.size());
  for (const std::int64_t baseline : baselines) kept_baselines.push_back(&snapshots_.at(baseline));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> counters_out;  // run, user
  std::vector<std::pair<std::uint32_t, std::uint32_t>> gone_out;
  std::vector<std::uint32_t> gone_in;
  const auto tonight_run = static_cast<std::uint32_t>(run);
  std::map<std::uint32_t, std::size_t> counters_rows;  // by run
  std::vector<Row> before;
  std::vector<Row> after;
  for (std::size_t id = 0; id < known; ++id) {
    before.clear();
    after.clear();
    const auto row_of = [&](const Snapshot& snapshot) {
      return Row{snapshot.from[id], !snapshot.present[id]};
    };
    for (const auto& [kept_run, snapshot] : snapshots_) {
      if (snapshot.from[id] != 0) before.push_back(row_of(snapshot));
    }
    if (before.empty()) continue;
    for (const Snapshot* snapshot : kept_baselines) {
      if (snapshot->from[id] != 0) after.push_back(row_of(*snapshot));
    }
    if (tonight[id] != kNoRow) {
      after.push_back({tonight_run, tonight[id] == kGoneRow});
    } else if (last.from[id] != 0) {
      after.push_back(row_of(last));
    }
    std::sort(after.begin(), after.end(), [](Row a, Row b) { return a.run < b.run; });
    // A user gone before his first row that is kept is as good as no row at all.
    std::size_t first = 0;
    while (first < after.size() && after[first].gone) ++first;
    const auto kept = [&](Row row) {
      return std::find(after.begin() + static_cast<std::ptrdiff_t>(first), after.end(), row) !=
             after.end();
    };
    std::sort(before.begin(), before.end(), [](Row a, Row b) { return a.run < b.run; });
    before.erase(std::unique(before.begin(), before.end()), before.end());
    for (const Row row : before) {
      if (!row.gone) ++counters_rows[row.run];
      if (kept(row)) continue;
      (row.gone ? gone_out : counters_out).emplace_back(row.run, static_cast<std::uint32_t>(id));
    }
    if (tonight[id] == kGoneRow && kept({tonight_run, true})) {
      gone_in.push_back(static_cast<std::uint32_t>(id));
    }
  }
  // In the order of the keys, so that each b-tree is walked once.
  const auto drop = [&](Statement& statement,
                        std::vector<std::pair<std::uint32_t, std::uint32_t>>& rows) {
    std::sort(rows.begin(), rows.end());
    for (const auto& [row_run, user] : rows) {
      statement.Bind(1, std::int64_t{row_run}).Bind(2, std::int64_t{user});
      Step(statement);
    }
  };
  // A run whose every row goes, as the last run's do when every user's counters changed, goes
  // in one walk of its part of the b-tree.
  Statement drop_run(db_, "DELETE FROM counters WHERE run = ?");
  if (!drop_run.ok()) WriteFailed();
  std::map<std::uint32_t, std::size_t> counters_out_of;
  for (const auto& row : counters_out) ++counters_out_of[row.first];
  std::erase_if(counters_out, [&](const std::pair<std::uint32_t, std::uint32_t>& row) {
    return counters_out_of[row.first] == counters_rows[row.first];
  });
  for (const auto& [row_run, count] : counters_out_of) {
    if (count != counters_rows[row_run]) continue;
    drop_run.Bind(1, std::int64_t{row_run});
    Step(drop_run);
  }
  drop(drop_counters, counters_out);
  drop(drop_gone, gone_out);
  for (const std::uint32_t user : gone_in) {
    add_gone.Bind(1, run).Bind(2, std::int64_t{user});
    Step(add_gone);
  }
}

}  // namespace

std::unique_ptr<History> History::Open(const model::HistorySettings& settings,
                                       const model::RunTime& now) {
  auto history = std::make_unique<SqliteHistory>(settings, now);
  history->Load();
  return history;
}

}  // namespace history
