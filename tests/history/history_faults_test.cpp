// SPDX-License-Identifier: MIT
// What the history refuses, and what it leaves when a night cannot be recorded: held by another
// run, a full disk, a folder it cannot write, a run killed at any moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "history/history.h"
#include "history/internal/schema.h"
#include "history_fixture.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace history {
namespace {

using dosenv::StopKind;
using history_test::BoardUser;
using history_test::Query;
using history_test::RunNight;

std::vector<BoardUser> Users(int count, int night) {
  std::vector<BoardUser> users;
  users.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    users.push_back({.name = "User " + std::to_string(i), .calls = night * (i + 1)});
  }
  return users;
}

// A history of three nights, the last on 2026-12-24.
void ThreeNights(const std::string& path) {
  for (const char* time : {"2026-12-22 03:00:00", "2026-12-23 03:00:00", "2026-12-24 03:00:00"}) {
    ASSERT_FALSE(RunNight(path, time, Users(300, time[9] - '0')).stop.has_value());
  }
}

std::string RunCount(const std::string& path) {
  const auto rows = Query(path, "SELECT count(*) FROM runs");
  return rows.empty() ? "" : rows[0];
}

// Each night compares the file's objects with the ones read from the schema's text; those must
// be exactly what SQLite keeps once the schema ran, or every history would be refused.
TEST(HistoryRefusalTest, TheSchemasObjectsAreWhatSqliteMakesOfIt) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, internal::kSchema, nullptr, nullptr, nullptr), SQLITE_OK);
  internal::SchemaObjects made;
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT type, name, ifnull(sql, '') FROM sqlite_master", -1, &s,
                               nullptr),
            SQLITE_OK);
  const auto text = [s](int column) {
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, column)));
  };
  while (sqlite3_step(s) == SQLITE_ROW) made[text(0) + " " + text(1)] = text(2);
  sqlite3_finalize(s);
  sqlite3_close(db);
  EXPECT_EQ(internal::OwnSchemaObjects(), made);
  EXPECT_TRUE(made.contains("index sqlite_autoindex_boards_1"));
}

TEST(HistoryRefusalTest, AFileThatIsNoHistoryOrIsDamagedOrTooNewIsLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    StopKind kind;
    std::string where;                         // empty: any
    const char* time = "2026-12-25 03:00:00";  // the night after the three
  };
  const Case cases[] = {
      {"a text file",
       [](const std::string& path) { support::WriteFile(path, "TOP-10 of the board\r\n"); },
       StopKind::kHistoryNotDatabase, "file is not a database"},
      {"another program's database",
       [](const std::string& path) {
         history_test::Execute(path,
                               "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES (1)");
       },
       StopKind::kHistoryNotDatabase, "an SQLite database of another program (application id 0)"},
      {"a history without one of its tables",
       [](const std::string& path) {
         ThreeNights(path);
         history_test::Execute(path, "DROP TABLE fame");
       },
       StopKind::kHistoryNotDatabase, "no table fame"},
      {"a damaged page",
       [](const std::string& path) {
         ThreeNights(path);
         std::string bytes = support::ReadFile(path);
         // The page size, big-endian at offset 16 of the file's header.
         ASSERT_GT(bytes.size(), 100u);
         const std::size_t page = (std::size_t{static_cast<unsigned char>(bytes[16])} << 8) |
                                  static_cast<unsigned char>(bytes[17]);
         ASSERT_GT(bytes.size(), 3 * page);
         // The root page of `runs`: its page type byte becomes one no b-tree page has.
         bytes[page] = '\x55';
         support::WriteFile(path, bytes);
       },
       StopKind::kHistoryDamaged, ""},
      {"a newer schema",
       [](const std::string& path) {
         ThreeNights(path);
         history_test::Execute(path, "PRAGMA user_version = 5");
       },
       StopKind::kHistoryTooNew, "schema 5, this program knows 4"},
      {"a clock behind the last run", [](const std::string& path) { ThreeNights(path); },
       StopKind::kHistoryClockBehind, "last run 2026-12-24 03:00:00, this run 2026-12-20 03:00:00",
       "2026-12-20 03:00:00"},
      {"an empty file", [](const std::string& path) { support::WriteFile(path, ""); },
       StopKind::kHistoryNotDatabase,
       "an empty file; a history is made only where there is no file"},
      // A file that would have the run carry out what it holds: never run, refused at once.
      {"a trigger of someone else's",
       [](const std::string& path) {
         ThreeNights(path);
         history_test::Execute(path,
                               "CREATE TRIGGER forget AFTER INSERT ON runs BEGIN "
                               "DELETE FROM runs WHERE id < new.id; END");
       },
       StopKind::kHistoryNotDatabase, "trigger forget is not a history's"},
      {"a view of its name that never ends",
       [](const std::string& path) {
         ThreeNights(path);
         history_test::Execute(path,
                               "DROP VIEW tables; CREATE VIEW tables (run, list, counter, kind, "
                               "place, user, name, value) AS WITH RECURSIVE n(i) AS (SELECT 1 "
                               "UNION ALL SELECT i + 1 FROM n) SELECT i, '', '', '', 1, 0, '', "
                               "0 FROM n");
       },
       StopKind::kHistoryNotDatabase, "view tables is not as a history has it"},
      {"a table of someone else's",
       [](const std::string& path) {
         ThreeNights(path);
         history_test::Execute(path, "CREATE TABLE notes (text TEXT)");
       },
       StopKind::kHistoryNotDatabase, "table notes is not a history's"},
      // What SQLite cannot see: the bytes of a part, which its checksum tells.
      {"a byte of a night's changes to the users changed",
       [](const std::string& path) {
         ThreeNights(path);
         history_test::Execute(path,
                               "UPDATE changes SET data = substr(data, 1, 59) || CASE WHEN "
                               "substr(data, 60, 1) = x'5A' THEN x'59' ELSE x'5A' END || "
                               "substr(data, 61) WHERE run = 3");
       },
       StopKind::kHistoryDamaged, "the changes of run 3 to part 0 of the users' state"},
      // An id far beyond the users: refused, and nothing sized by it.
      {"a roster that names a user the state lacks",
       [](const std::string& path) {
         ThreeNights(path);
         history_test::Execute(path, "DELETE FROM state");
         history_test::Execute(path, "DELETE FROM changes");
       },
       StopKind::kHistoryDamaged, "the roster names user 1, whom the users' state lacks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempFolder folder("velmoran-history");
    const std::string path = folder / "history.db";
    c.make(path);
    const std::string before = support::ReadFile(path);
    const auto result = RunNight(path, c.time, Users(5, 9));
    ASSERT_TRUE(result.stop.has_value());
    EXPECT_EQ(result.stop->kind, c.kind);
    EXPECT_EQ(result.stop->file, path);
    if (c.where.empty()) {
      EXPECT_FALSE(result.stop->where.empty());
    } else {
      EXPECT_EQ(result.stop->where, c.where);
    }
    EXPECT_EQ(support::ReadFile(path), before);
    EXPECT_EQ(support::NamesIn(folder.path()), std::vector<std::string>{"history.db"});
  }
}

TEST(HistoryWriteTest, AHistoryHeldByAnotherRunPastItsWaitIsNotWritten) {
  support::TempFolder folder("velmoran-history");
  const std::string path = folder / "history.db";
  ThreeNights(path);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto result = RunNight(path, "2026-12-25 03:00:00", Users(300, 5));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_TRUE(result.stop.has_value());
  EXPECT_EQ(result.stop->kind, StopKind::kHistoryNotWritten);
  EXPECT_EQ(result.stop->where, "database is locked");
  EXPECT_EQ(RunCount(path), "3");
}

// The night that cannot be written leaves the nights before, whole.
void ExpectWholeWithNights(const std::string& path, const char* nights) {
  EXPECT_EQ(Query(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  EXPECT_EQ(RunCount(path), nights);
  EXPECT_EQ(support::NamesIn(path.substr(0, path.rfind('/'))),
            std::vector<std::string>{"history.db"});
}

TEST(HistoryWriteTest, ADiskThatFillsUpLeavesTheNightsBefore) {
  support::TempFolder folder("velmoran-history");
  const std::string path = folder / "history.db";
  ThreeNights(path);
  const off_t size = static_cast<off_t>(support::ReadFile(path).size());
  const int outcome = support::RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(size), static_cast<rlim_t>(size)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    const auto result = RunNight(path, "2026-12-25 03:00:00", Users(20000, 5));
    if (!result.stop) return 2;
    return result.stop->kind == StopKind::kHistoryNotWritten ? 0 : 1;
  });
  EXPECT_EQ(outcome, 0);
  ExpectWholeWithNights(path, "3");
}

TEST(HistoryWriteTest, AFolderTheRunCannotWriteInLeavesTheNightsBefore) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run a child as another user";
  support::TempFolder folder("velmoran-history");
  const std::string path = folder / "history.db";
  ThreeNights(path);
  // The run may write the database but cannot make its journal beside it.
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  const support::Identity stranger{.uid = 47011, .gid = 47011, .groups = {}};
  const auto outcome = support::RunAsInChild(stranger, [&] {
    const auto result = RunNight(path, "2026-12-25 03:00:00", Users(300, 5));
    if (!result.stop) return std::string("recorded");
    return result.stop->kind == StopKind::kHistoryNotWritten ? std::string("not written")
                                                             : "stop " + result.stop->where;
  });
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, "not written");
  ExpectWholeWithNights(path, "3");
}

// kill -9 at any moment of a night: the database holds the nights before, or the new one too,
// never a part of one.
TEST(HistoryWriteTest, ARunKilledAtAnyMomentLeavesWholeNights) {
  support::TempFolder folder("velmoran-history");
  const std::string path = folder / "history.db";
  std::mt19937 random(20261224);
  std::uniform_int_distribution<int> delay_ms(1, 40);
  for (int round = 0; round < 60; ++round) {
    support::ChildCommand command;
    command.argv = {HISTORY_NIGHT_RECORDER, path};
    const support::StartedChild child = support::StartChild(command);
    ASSERT_TRUE(child.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
    kill(child.pid(), SIGKILL);
    const support::ChildResult result = support::WaitFor(child);
    ASSERT_EQ(result.exit_code, -SIGKILL) << result.err;
  }
  EXPECT_EQ(Query(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  const std::string runs = RunCount(path);
  SCOPED_TRACE(runs + " nights");
  EXPECT_GT(std::stoi(runs), 0);
  // The runs are 1 to n, each with its own table of ten, and the last keeps all its users.
  EXPECT_EQ(Query(path, "SELECT max(id) = count(*) FROM runs"), std::vector<std::string>{"1"});
  EXPECT_EQ(Query(path,
                  "SELECT count(*) FROM runs r WHERE (SELECT count(*) FROM tables t "
                  "WHERE t.run = r.id AND t.kind = 'all_time') <> 10"),
            std::vector<std::string>{"0"});
  EXPECT_EQ(Query(path, "SELECT count(*) FROM users"), std::vector<std::string>{"200"});
  EXPECT_EQ(Query(path, "SELECT count(*) FROM periods WHERE last_run = (SELECT max(id) FROM runs)"),
            std::vector<std::string>{"3"});
  // And the next night is recorded on top of them.
  EXPECT_FALSE(RunNight(path, "2030-01-01 03:00:00", Users(200, 999)).stop.has_value());
}

}  // namespace
}  // namespace history
