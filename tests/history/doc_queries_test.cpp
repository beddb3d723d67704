// SPDX-License-Identifier: MIT
// The queries docs/history.md gives the SysOp, each taken from the document exactly as printed
// and run on a history of a few nights, against the rows it must answer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "history/history.h"
#include "history_fixture.h"
#include "support/temp_folder.h"

namespace history {
namespace {

using history_test::BoardUser;
using Rows = std::vector<std::string>;

// The cron line's second parameter in the document.
constexpr const char* kBullet = "C:\\BBS\\BULLET";

struct DocQuery {
  std::string title;  // its first line, a comment, without "-- "
  std::string sql;    // the whole block
};

// Every ```sql block of the document.
std::vector<DocQuery> QueriesOf(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<DocQuery> queries;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside && line == "```sql") {
      inside = true;
      queries.emplace_back();
    } else if (inside && line == "```") {
      inside = false;
    } else if (inside) {
      DocQuery& query = queries.back();
      if (query.sql.empty() && line.starts_with("-- ")) query.title = line.substr(3);
      query.sql += line + "\n";
    }
  }
  EXPECT_FALSE(inside) << "a block of " << path << " is not closed";
  return queries;
}

// True when `sql` is one statement, as the shell would run it whole.
bool IsOneStatement(const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  // Prepared against an empty database, which knows none of its tables: only the tail counts.
  sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, &tail);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return tail != nullptr && std::string(tail).find_first_not_of(" \n") == std::string::npos;
}

// One night of the board as the cron line's run records it, with two lists of the settings:
// another of calls and one of messages.
void RecordNight(const std::string& path, const char* time, const std::vector<BoardUser>& users) {
  history_test::Night night;
  night.lists = {history_test::List(model::Counter::kCalls, "TOPCALLS"),
                 history_test::List(model::Counter::kMessages, "TOPMSG")};
  const std::optional<dosenv::Stop> stop = history_test::StopOf([&] {
    auto history =
        History::Open({.path = path, .busy_timeout_ms = 200}, history_test::MomentAt(time),
                      ListsOf(kBullet, night.lists), night.exclusions);
    history_test::Fill(night, users, history.get());
    const Tonight tonight{.reset_date = night.reset,
                          .totals = night.standings.totals,
                          .standings = night.standings,
                          .lists = night.lists,
                          .own_key = kBullet};
    history->Record(tonight, history->View(tonight, kBullet));
  });
  ASSERT_FALSE(stop.has_value()) << stop->where;
}

std::vector<BoardUser> Board(std::int32_t kjell, std::int32_t ann, std::int32_t other_ann,
                             std::int32_t bo, std::array<std::int32_t, 4> messages) {
  return {{.name = "Kjell Lie", .calls = kjell, .messages = messages[0]},
          {.name = "Ann Lee", .calls = ann, .messages = messages[1]},
          {.name = "Ann Lee", .calls = other_ann, .messages = messages[2]},
          {.name = "Bo Ek", .calls = bo, .messages = messages[3]}};
}

TEST(HistoryDocumentTest, EachQueryAnswersAsTheDocumentSays) {
  support::TempFolder folder("velmoran-history");
  const std::string path = folder / "history.db";
  // Sunday 29 November to Wednesday 2 December, Wednesday run twice: the later run is the day's.
  RecordNight(path, "2026-11-29 03:00:00", Board(10, 100, 90, 40, {5, 20, 3, 0}));
  RecordNight(path, "2026-11-30 03:00:00", Board(12, 104, 91, 47, {5, 22, 3, 1}));
  RecordNight(path, "2026-12-01 03:00:00", Board(13, 110, 95, 47, {6, 22, 9, 1}));
  RecordNight(path, "2026-12-02 03:00:00", Board(15, 111, 99, 50, {6, 22, 9, 2}));
  RecordNight(path, "2026-12-02 22:00:00", Board(16, 112, 101, 50, {6, 23, 12, 2}));

  const std::map<std::string, Rows> expected = {
      {"the last ten nights: the board's calls and messages",
       {"2026-12-02 22:00:00|279|43", "2026-12-01 03:00:00|265|38", "2026-11-30 03:00:00|254|31",
        "2026-11-29 03:00:00|240|28"}},
      {"the nights of each month: one a day", {"2026-11|2", "2026-12|2"}},
      // The other list of calls has a week table too; only the run's own is asked for.
      {"tonight's week table of the run's own list",
       {"1|Ann Lee|10", "2|Ann Lee|8", "3|Kjell Lie|4", "4|Bo Ek|3"}},
      {"last month's final tables, every list's: the month tables of its last night",
       {"C:\\BBS\\BULLET|calls|1|Bo Ek|7", "C:\\BBS\\BULLET|calls|2|Ann Lee|4",
        "C:\\BBS\\BULLET|calls|3|Kjell Lie|2", "C:\\BBS\\BULLET|calls|4|Ann Lee|1",
        "TOPCALLS|calls|1|Bo Ek|7", "TOPCALLS|calls|2|Ann Lee|4", "TOPCALLS|calls|3|Kjell Lie|2",
        "TOPCALLS|calls|4|Ann Lee|1", "TOPMSG|messages|1|Ann Lee|2", "TOPMSG|messages|2|Bo Ek|1"}},
      {"each week's growth of calls and messages", {"2026-11-23|0|0", "2026-11-30|25|12"}},
      {"the hall of fame",
       {"month|2026-11|C:\\BBS\\BULLET|calls|1|Bo Ek|7",
        "month|2026-11|C:\\BBS\\BULLET|calls|2|Ann Lee|4",
        "month|2026-11|C:\\BBS\\BULLET|calls|3|Kjell Lie|2",
        "month|2026-11|TOPCALLS|calls|1|Bo Ek|7", "month|2026-11|TOPCALLS|calls|2|Ann Lee|4",
        "month|2026-11|TOPCALLS|calls|3|Kjell Lie|2", "month|2026-11|TOPMSG|messages|1|Ann Lee|2",
        "month|2026-11|TOPMSG|messages|2|Bo Ek|1"}},
      {"the identities of a name: two users called Ann Lee are two rows",
       {"2|Ann Lee|1", "3|Ann Lee|1"}},
      // The second Ann Lee alone, whose place the first one's never is.
      {"one user's calls (identity 3) on each night he was in the run's own all-time table",
       {"2026-11-29 03:00:00|2|90", "2026-11-30 03:00:00|2|91", "2026-12-01 03:00:00|2|95",
        "2026-12-02 22:00:00|2|101"}},
  };
  const std::vector<DocQuery> queries = QueriesOf(HISTORY_DOCUMENT);
  std::map<std::string, int> tried;
  for (const DocQuery& query : queries) {
    SCOPED_TRACE(query.sql);
    ++tried[query.title];
    EXPECT_TRUE(IsOneStatement(query.sql));
    const auto want = expected.find(query.title);
    if (want == expected.end()) {
      ADD_FAILURE() << "the document's query \"" << query.title << "\" has no rows to answer here";
      continue;
    }
    EXPECT_EQ(history_test::Rows(path, query.sql), want->second);
  }
  for (const auto& [title, rows] : expected) {
    EXPECT_EQ(tried[title], 1) << "the document gives \"" << title << "\" not once";
  }
}

}  // namespace
}  // namespace history
