// SPDX-License-Identifier: MIT
// velmoran-history-benchmark: what the nightly history adds to a run, measured on the library
// itself, without the scan's reading of USERS.DAT. For boards of 10,000 and 1,000,000 users
// with every counter's list, a few nights are recorded first; then one night's Open, the users
// handed over, View and Record are timed, in a process of its own whose peak memory is
// measured too. With --years N, N years of nightly runs on the 10,000-user board, a fifth of
// the users growing each night, and nights 30 and the last measured alike, with the file's
// size: a night must cost no more as the history ages. With --every-night, every user calls
// on every night, the most a night can change.
//   velmoran-history-benchmark [--years N] [--every-night]
// VELMORAN_BENCH_USERS (and VELMORAN_BENCH_NIGHTS, 5) measure one board only.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
#include "platform/clock.h"
#include "ranking/exclusion_list.h"
#include "ranking/user_tally.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

model::TopList List(model::Counter counter, const char* bulletin) {
  return {.counter = counter,
          .bulletin = bulletin,
          .key = model::ListKeyOf(bulletin),
          .texts = {},
          .periods = {}};
}

const std::vector<model::TopList> kLists = {
    List(model::Counter::kMessages, "MSG"), List(model::Counter::kUploads, "UP"),
    List(model::Counter::kDownloads, "DOWN"), List(model::Counter::kTimeOnLine, "TIME")};

// Users i with (i + n) % kEvery == 0 call on night n, or every user with --every-night.
bool every_night = false;

struct Board {
  std::vector<std::string> names;
  std::vector<model::Totals> counters;
  std::size_t every = 10;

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
      if (!every_night && (i + static_cast<std::size_t>(n)) % every != 0) continue;
      model::Totals& c = counters[i];
      c.ranked_count += 1 + static_cast<std::int32_t>(i % 3);
      c.counter_a += static_cast<std::int32_t>(i % 5);
      c.counter_b += static_cast<std::int32_t>(i % 2);
      c.counter_c += static_cast<std::int32_t>(i % 7);
      c.online_minutes += 10 + static_cast<std::int32_t>(i % 50);
    }
  }
};

// Night n at three in the morning, n days after 2026-01-01.
model::RunMoment NightMoment(int n) {
  const std::int64_t first = platform::DaysSince1970(
      {.year = 2026, .month = 1, .day = 1, .hours = 0, .minutes = 0, .seconds = 0});
  std::int64_t day = first + n;
  // Back from the days to the date (H. Hinnant's civil_from_days).
  day += 719468;
  const std::int64_t era = (day >= 0 ? day : day - 146096) / 146097;
  const auto doe = static_cast<unsigned>(day - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const auto y =
      static_cast<std::uint16_t>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
  return {.local = {.year = y,
                    .month = static_cast<std::uint8_t>(m),
                    .day = static_cast<std::uint8_t>(d),
                    .hour = 3,
                    .minute = 0,
                    .second = 0},
          .utc = (first + n) * 86400 + std::int64_t{3} * 3600,
          .utc_offset = 0};
}

// One night as a run records it: the users handed over as the scan would, the view, the record.
// The milliseconds it took.
double RecordNight(const std::string& path, Board& board, int n) {
  board.Night(n);
  const ranking::ExclusionList exclusions;
  const model::ResetDateRecord reset;
  const Clock::time_point start = Clock::now();
  ranking::Standings standings = ranking::StandingsFor(kLists);
  const std::string own_key = "TOP";
  auto history = history::History::Open({.path = path}, NightMoment(n),
                                        history::ListsOf(own_key, kLists), exclusions);
  const Clock::time_point opened = Clock::now();
  for (std::size_t i = 0; i < board.names.size(); ++i) {
    const model::User user{.name = board.names[i],
                           .counters = board.counters[i],
                           .not_ranked = false,
                           .record = static_cast<std::uint32_t>(i)};
    ranking::TallyUser(standings, user, exclusions);
    history::ScannedUser scanned{.record = user.record,
                                 .name = user.name,
                                 .counters = {},
                                 .rank = history::RankAs::kName,
                                 .counted = true};
    for (std::size_t c = 0; c < scanned.counters.size(); ++c) {
      scanned.counters[c] = user.counters.*model::FieldsOf(static_cast<model::Counter>(c)).value;
    }
    history->Take(scanned);
  }
  const history::Tonight tonight{.reset_date = reset,
                                 .totals = standings.totals,
                                 .standings = standings,
                                 .lists = kLists,
                                 .own_key = own_key};
  const Clock::time_point taken = Clock::now();
  const model::HistoryView view = history->View(tonight, own_key);
  const Clock::time_point viewed = Clock::now();
  history->Record(tonight, view);
  history.reset();
  if (std::getenv("VELMORAN_BENCH_STEPS") != nullptr) {
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
      return std::chrono::duration<double, std::milli>(b - a).count();
    };
    std::printf("  open %.2f ms, users %.2f ms, view %.2f ms, record %.2f ms\n", ms(start, opened),
                ms(opened, taken), ms(taken, viewed), ms(viewed, Clock::now()));
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Measured {
  double ms = 0;
  long peak_kib = 0;
};

// Night n in a process of its own: its time, and its peak memory.
Measured MeasureNight(const std::string& path, Board& board, int n) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    double ms = -1;
    try {
      ms = RecordNight(path, board, n);
    } catch (const dosenv::Stop& stop) {
      std::fprintf(stderr, "history stopped: %s\n", stop.where.c_str());
    }
    if (write(pipe_fds[1], &ms, sizeof ms) != sizeof ms) _exit(2);
    _exit(ms < 0 ? 1 : 0);
  }
  close(pipe_fds[1]);
  double ms = -1;
  if (read(pipe_fds[0], &ms, sizeof ms) != sizeof ms) ms = -1;
  close(pipe_fds[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  board.Night(n);  // the parent's board as the child's was
  return {ms, usage.ru_maxrss};
}

double FileMB(const std::string& path) { return static_cast<double>(fs::file_size(path)) / 1e6; }

void Measure(const fs::path& folder, std::size_t users, int nights) {
  const std::string path = (folder / ("history-" + std::to_string(users) + ".db")).string();
  Board board(users);
  for (int n = 0; n < nights; ++n) RecordNight(path, board, n);
  const Measured night = MeasureNight(path, board, nights);
  std::printf("%8zu users, %d nights before: a night %.1f ms, peak %ld KiB; file %.1f MB\n", users,
              nights, night.ms, night.peak_kib, FileMB(path));
}

void MeasureYears(const fs::path& folder, int years) {
  const std::string path = (folder / "years.db").string();
  Board board(10000);
  board.every = 5;
  const int last = 365 * years;
  for (int n = 1; n <= last; ++n) {
    if (n == 30 || n == last || n == 29 || n == last - 1) {
      const Measured night = MeasureNight(path, board, n - 1);
      std::printf("10000 users, night %4d: %.1f ms, peak %ld KiB, file %.1f MB\n", n, night.ms,
                  night.peak_kib, FileMB(path));
    } else {
      RecordNight(path, board, n - 1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder =
      fs::temp_directory_path() / ("velmoran-history-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  int years = 0;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--years" && a + 1 < argc) years = std::atoi(argv[++a]);
    every_night = every_night || arg == "--every-night";
  }
  try {
    if (years > 0) {
      MeasureYears(folder, years);
    } else if (const char* only = std::getenv("VELMORAN_BENCH_USERS")) {
      const char* nights = std::getenv("VELMORAN_BENCH_NIGHTS");
      Measure(folder, std::stoul(only), nights != nullptr ? std::atoi(nights) : 5);
    } else {
      Measure(folder, 10000, 5);
      Measure(folder, 1000000, 5);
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
