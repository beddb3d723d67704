// SPDX-License-Identifier: MIT
// Records night after night into a history until it is killed: the kill test's victim. Each
// night is the day after the last one recorded, with the users' counters grown since.
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "history/periods.h"
#include "history_fixture.h"

namespace {

constexpr int kUsers = 200;

model::RunTime NightNumber(int n) {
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

// The nights recorded so far. A read-write connection, so that a journal a killed run left is
// rolled back first, as the history's own would.
int NightsRecorded(const std::string& path) {
  sqlite3* db = nullptr;
  int nights = 0;
  sqlite3_stmt* statement = nullptr;
  // Without SQLITE_OPEN_CREATE: a history that is not there yet is made by the night.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT count(*) FROM runs", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    nights = sqlite3_column_int(statement, 0);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return nights;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: history_night_recorder DATABASE\n", stderr);
    return 2;
  }
  const std::string path = argv[1];
  for (;;) {
    const int n = NightsRecorded(path);
    std::vector<history_test::BoardUser> users;
    users.reserve(kUsers);
    for (int i = 0; i < kUsers; ++i) {
      users.push_back({.name = "User " + std::to_string(i), .calls = (n + 1) * (i + 1)});
    }
    const std::string time = history::TimeText(NightNumber(n));
    const history_test::NightResult result = history_test::RunNight(path, time.c_str(), users);
    if (result.stop) {
      std::fprintf(stderr, "stopped: %s\n", result.stop->where.c_str());
      return 1;
    }
  }
}
