// SPDX-License-Identifier: MIT
// velmoran-history-benchmark: what the nightly history adds to a run. For boards of 10,000 and
// 1,000,000 users with every counter's list, a few nights are recorded first; then one night's
// Open, View and Record are timed, and the database's bytes per night (runs and tables) and per
// user snapshot are measured with SQLite's dbstat table. With --year, a year of nightly runs on
// the 10,000-user board, and the file's size at its end. With --every-night, every user calls on
// every night, the most a night can change.
//   velmoran-history-benchmark [--year] [--every-night]
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dosenv/run_end.h"
#include "history/history.h"
#include "history/periods.h"
#include "ranking/exclusion_list.h"
#include "ranking/user_tally.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::vector<model::TopList> kLists = {
    {.counter = model::Counter::kMessages, .bulletin = "MSG", .texts = {}, .periods = {}},
    {.counter = model::Counter::kUploads, .bulletin = "UP", .texts = {}, .periods = {}},
    {.counter = model::Counter::kDownloads, .bulletin = "DOWN", .texts = {}, .periods = {}},
    {.counter = model::Counter::kTimeOnLine, .bulletin = "TIME", .texts = {}, .periods = {}}};

// A board whose users call on some nights: user i calls on night n when (i + n) % 10 == 0, or on
// every night.
bool every_night = false;

struct Board {
  std::vector<std::string> names;
  std::vector<model::Totals> counters;

  explicit Board(std::size_t users) {
    static const char* const kFirst[] = {"Ann", "Bo", "Kari", "Per", "Liv", "Ola", "Siri", "Jon"};
    static const char* const kLast[] = {"Lee", "Ek", "Dahl", "Holm", "Berg", "Sand", "Lund"};
    for (std::size_t i = 0; i < users; ++i) {
      names.push_back(std::string(kFirst[i % 8]) + " " + kLast[(i / 8) % 7] + " " +
                      std::to_string(i));
      model::Totals c;
      c.ranked_count = static_cast<std::int32_t>(i % 997);
      c.counter_a = static_cast<std::int32_t>(i % 311);
      c.counter_b = static_cast<std::int32_t>(i % 101);
      c.counter_c = static_cast<std::int32_t>(i % 499);
      c.online_minutes = static_cast<std::int32_t>(i % 9973);
      counters.push_back(c);
    }
  }
  void Night(int n) {
    for (std::size_t i = 0; i < counters.size(); ++i) {
      if (!every_night && (i + static_cast<std::size_t>(n)) % 10 != 0) continue;
      model::Totals& c = counters[i];
      c.ranked_count += 1 + static_cast<std::int32_t>(i % 3);
      c.counter_a += static_cast<std::int32_t>(i % 5);
      c.counter_b += static_cast<std::int32_t>(i % 2);
      c.counter_c += static_cast<std::int32_t>(i % 7);
      c.online_minutes += 10 + static_cast<std::int32_t>(i % 50);
    }
  }
};

model::RunTime NightTime(int n) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  model::RunTime time{.year = 2026, .month = 1, .day = 1, .hour = 3, .minute = 0, .second = 0};
  int day = n;
  while (day >= kDays[time.month - 1]) {
    day -= kDays[time.month - 1];
    if (++time.month > 12) {
      time.month = 1;
      ++time.year;
    }
  }
  time.day = static_cast<std::uint8_t>(day + 1);
  return time;
}

struct Timing {
  double scan_ms = 0;  // the tally and the log, as the scan feeds them
  double history_ms = 0;
};

Timing RecordNight(const std::string& path, Board& board, int n) {
  board.Night(n);
  const ranking::ExclusionList exclusions;
  const model::ResetDateRecord reset;
  const Clock::time_point start = Clock::now();
  ranking::Standings standings = ranking::StandingsFor(kLists);
  history::UserLog log;
  for (std::size_t i = 0; i < board.names.size(); ++i) {
    const model::User user{
        .name = board.names[i], .counters = board.counters[i], .not_ranked = false};
    ranking::TallyUser(standings, user, exclusions);
    log.Add(user, history::RankAs::kName);
  }
  const Clock::time_point scanned = Clock::now();
  const history::Tonight tonight{.time = NightTime(n),
                                 .reset_date = reset,
                                 .totals = standings.totals,
                                 .standings = standings,
                                 .lists = kLists,
                                 .own_bulletin = "TOP",
                                 .exclusions = exclusions,
                                 .users = log};
  auto history =
      history::History::Open({.path = path, .week_start = model::WeekStart::kMonday}, tonight.time);
  const Clock::time_point opened = Clock::now();
  const model::HistoryView view = history->View(tonight, "TOP");
  const Clock::time_point viewed = Clock::now();
  history->Record(tonight, view);
  history.reset();
  const Clock::time_point done = Clock::now();
  if (std::getenv("VELMORAN_BENCH_STEPS") != nullptr) {
    std::printf("  open %.1f ms, view %.1f ms, record %.1f ms\n",
                std::chrono::duration<double, std::milli>(opened - scanned).count(),
                std::chrono::duration<double, std::milli>(viewed - opened).count(),
                std::chrono::duration<double, std::milli>(done - viewed).count());
  }
  return {std::chrono::duration<double, std::milli>(scanned - start).count(),
          std::chrono::duration<double, std::milli>(done - scanned).count()};
}

double Number(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  double value = 0;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    value = sqlite3_column_double(statement, 0);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

// The bytes a night's run and tables take, without the pages' free room.
constexpr const char* kNightBytes =
    "SELECT sum(pgsize - unused) FROM dbstat WHERE name IN ('runs', 'places', 'boards', "
    "'names', 'sqlite_autoindex_boards_1', 'sqlite_autoindex_names_1')";

void Measure(const fs::path& folder, std::size_t users, int nights) {
  const std::string path = (folder / ("history-" + std::to_string(users) + ".db")).string();
  Board board(users);
  for (int n = 0; n < nights; ++n) RecordNight(path, board, n);
  constexpr const char* kPlacesBytes =
      "SELECT sum(pgsize - unused) FROM dbstat WHERE name = 'places'";
  const double bytes_before = Number(path, kNightBytes);
  const double places_before = Number(path, kPlacesBytes);
  const Timing timing = RecordNight(path, board, nights);
  const double night_bytes = Number(path, kNightBytes) - bytes_before;
  const double places_bytes = Number(path, kPlacesBytes) - places_before;
  const double tables_rows =
      Number(path, "SELECT count(*) FROM places WHERE run = (SELECT max(id) FROM runs)");
  const double snapshot_rows = Number(path, "SELECT count(*) FROM counters");
  const double snapshot_bytes =
      Number(path, "SELECT sum(pgsize - unused) FROM dbstat WHERE name = 'counters'") /
      snapshot_rows;
  std::printf(
      "%8zu users, %d nights before: scan side %.1f ms, Open+View+Record %.1f ms; "
      "the night's run and tables %.0f bytes (%.0f places: %.0f bytes), %.1f bytes per user "
      "snapshot; "
      "file %.1f MB\n",
      users, nights, timing.scan_ms, timing.history_ms, night_bytes, tables_rows, places_bytes,
      snapshot_bytes, static_cast<double>(fs::file_size(path)) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder =
      fs::temp_directory_path() / ("velmoran-history-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  bool year = false;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    year = year || arg == "--year";
    every_night = every_night || arg == "--every-night";
  }
  try {
    const char* only = std::getenv("VELMORAN_BENCH_USERS");
    if (only != nullptr) {
      Measure(folder, std::stoul(only), 5);
    } else {
      Measure(folder, 10000, 5);
      Measure(folder, 1000000, 5);
    }
    if (year) {
      const std::string path = (folder / "year.db").string();
      Board board(10000);
      double slowest = 0;
      for (int n = 0; n < 365; ++n)
        slowest = std::max(slowest, RecordNight(path, board, n).history_ms);
      std::printf("a year of nightly runs, 10000 users: file %.1f MB, slowest night %.1f ms\n",
                  static_cast<double>(fs::file_size(path)) / 1e6, slowest);
    }
  } catch (const dosenv::Stop& stop) {
    std::fprintf(stderr, "history stopped: %s\n", stop.where.c_str());
    fs::remove_all(folder);
    return 1;
  }
  if (std::getenv("VELMORAN_BENCH_KEEP") != nullptr) {
    std::printf("databases kept in %s\n", folder.c_str());
  } else {
    fs::remove_all(folder);
  }
  return 0;
}
