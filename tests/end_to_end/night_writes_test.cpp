// SPDX-License-Identifier: MIT
// The order of a night's writes with a history, as each failure shows it: the bulletins first
// (the run's own, each list's, and the periods' where the history could give their tables),
// then the history's record, then the figures, then the web page. A history held by another
// program stops the run after the bulletins it can make, with nothing of the night recorded; a
// failure after the record leaves the night recorded and the files before it in place.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "end_to_end/board_fixture.h"
#include "end_to_end/history_board.h"

namespace end_to_end {
namespace {

// A list with a week bulletin, and the web page.
const std::string kPageAndList =
    "[web]\nfolder = 'web'\n"
    "[[lists]]\ncounter = 'calls'\nbulletin = 'TOPCALLS'\n"
    "[lists.week]\nbulletin = 'WEEK'\n";
const std::string kSettings = "[history]\npath = 'history.db'\n" + kPageAndList;
// The same with a history that waits for nobody.
const std::string kSettingsWithoutWaiting =
    "[history]\npath = 'history.db'\nbusy_timeout = 0\n" + kPageAndList;

const std::string kOwnAndList =
    kEnglishBulletins + MakingAscii("TOPCALLS.E") + MakingAnsi("TOPCALLS.GRE");
const std::string kEveryBulletin = kOwnAndList + MakingAscii("WEEK.E") + MakingAnsi("WEEK.GRE");
const std::string kRecording = "Recording history     : history.db\n";

const char* const kFirstNight = "2026-12-22 03:00:00";
const char* const kSecondNight = "2026-12-23 03:00:00";
const char* const kThirdNight = "2026-12-24 03:00:00";

// The board after its first night: Ann Lee leads, and every file of the night is there.
void PutBoardAfterItsFirstNight(const Board& board, const std::string& settings = kSettings) {
  PutSmallBoard(board);
  board.Put("velmoran.toml", settings);
  PutUsersOfTheNight(board, 20, 10);
  const RunResult run = RunNight(board, kFirstNight);
  ASSERT_EQ(run.exit_code, 0) << run;
}

// The files of `names` whose bytes differ from `before`'s (EveryFileOf).
std::vector<std::string> Changed(const std::vector<std::string>& before,
                                 const std::vector<std::string>& after,
                                 const std::vector<std::string>& names) {
  std::vector<std::string> changed;
  for (const std::string& name : names) {
    const auto of = [&name](const std::vector<std::string>& files) {
      for (const std::string& file : files) {
        if (file.starts_with(name + ":")) return file;
      }
      return std::string("missing");
    };
    if (of(before) != of(after)) changed.push_back(name);
  }
  return changed;
}

const std::vector<std::string> kNightsFiles = {"BULLET.E",
                                               "BULLET.GRE",
                                               "TOPCALLS.E",
                                               "TOPCALLS.GRE",
                                               "WEEK.E",
                                               "WEEK.GRE",
                                               "figures.json",
                                               "web/index.html",
                                               "history.db",
                                               "web/favicon.svg",
                                               "web/nightly-totals.svg"};

// Whatever holds the history, the run makes the bulletins that need none of it, then stops with
// the history's message and exit code 1; the history, the figures and the page stay as they
// were, with no journal left, and the next night records on top of the first.
TEST(NightWrites, AHistoryHeldByAnotherProgramStopsTheRunAfterTheBulletinsItCanMake) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* hold;
    std::string out;  // after the banner and the scan
    std::vector<std::string> changed;
  } const cases[] = {
      // Nothing of it can be read: no period's table, so no period bulletin.
      {"BEGIN EXCLUSIVE",
       kOwnAndList + Framed("Cannot read history: history.db", "database is locked"),
       {"BULLET.E", "BULLET.GRE", "TOPCALLS.E", "TOPCALLS.GRE"}},
      // It can be read but not written: every bulletin, the week's too, then the stop.
      {"BEGIN IMMEDIATE",
       kEveryBulletin + kRecording +
           Framed("Cannot write history: history.db", "database is locked"),
       {"BULLET.E", "BULLET.GRE", "TOPCALLS.E", "TOPCALLS.GRE", "WEEK.E", "WEEK.GRE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hold);
    Board board;
    PutBoardAfterItsFirstNight(board, kSettingsWithoutWaiting);
    const std::vector<std::string> before = EveryFileOf(board);
    PutUsersOfTheNight(board, 21, 30);
    RunResult run;
    {
      const HistoryHolder holder(board.run_dir() / "history.db", c.hold);
      ASSERT_TRUE(holder.holding());
      run = RunNight(board, kSecondNight);
    }
    EXPECT_EQ(run.exit_code, 1) << run;
    EXPECT_EQ(run.out, kBanner + kScan + c.out);
    EXPECT_EQ(Changed(before, EveryFileOf(board), kNightsFiles), c.changed);
    EXPECT_EQ(board.NamesStartingWith("history.db"), std::vector<std::string>{"history.db"});
    EXPECT_EQ(board.NamesStartingWith(".velmoran-"), std::vector<std::string>{});

    const RunResult next = RunNight(board, kThirdNight);
    ASSERT_EQ(next.exit_code, 0) << next;
    EXPECT_EQ(QueryHistory(board.run_dir() / "history.db", "SELECT time FROM runs ORDER BY id"),
              (std::vector<std::string>{kFirstNight, kThirdNight}));
  }
}

// A write after the history's record fails: the night is recorded whole all the same (the next
// night moves against it), the files before the failure are tonight's and those after it
// yesterday's, and the run ends with that failure's message and exit code 1.
TEST(NightWrites, AFailureAfterTheHistorysRecordLeavesTheNightRecorded) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* name;
    std::function<void(Board&)> arrange;
    std::vector<std::string> environment;
    std::string stop;
    std::vector<std::string> changed;
  } const cases[] = {
      {"the figures file's folder is a file",
       [](Board& b) { b.Put("out", "not a folder\n"); },
       {"VELMORAN_JSON=out/figures.json"},
       Framed("Cannot create JSON-figures: out/figures.json",
              "path not found (not a folder): out/figures.json"),
       {"BULLET.E", "BULLET.GRE", "TOPCALLS.E", "TOPCALLS.GRE", "WEEK.E", "WEEK.GRE",
        "history.db"}},
      {"the web folder is a file",
       [](Board& b) {
         b.Remove("web");
         b.Put("web", "not a folder\n");
       },
       {},
       Framed("Cannot create web page: web", "file exists: web"),
       {"BULLET.E", "BULLET.GRE", "TOPCALLS.E", "TOPCALLS.GRE", "WEEK.E", "WEEK.GRE",
        "figures.json", "history.db"}},
      // The charts and the icon go in place before the pages that show them.
      {"the web page's file is a folder",
       [](Board& b) {
         b.Remove("web/index.html");
         fs::create_directory(b.run_dir() / "web/index.html");
       },
       {},
       Framed("Cannot create web page: web/index.html", "is a folder: web/index.html"),
       {"BULLET.E", "BULLET.GRE", "TOPCALLS.E", "TOPCALLS.GRE", "WEEK.E", "WEEK.GRE",
        "figures.json", "history.db", "web/nightly-totals.svg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutBoardAfterItsFirstNight(board);
    c.arrange(board);
    const std::vector<std::string> before = EveryFileOf(board);
    // Bo Ek takes the lead.
    PutUsersOfTheNight(board, 21, 30);
    const RunResult run = RunNight(board, kSecondNight, c.environment);
    EXPECT_EQ(run.exit_code, 1) << run;
    EXPECT_TRUE(run.out.starts_with(kBanner + kScan + kEveryBulletin + kRecording)) << run.out;
    EXPECT_TRUE(run.out.ends_with(c.stop)) << run.out;
    EXPECT_EQ(Changed(before, EveryFileOf(board), kNightsFiles), c.changed);
    EXPECT_EQ(board.NamesStartingWith("history.db"), std::vector<std::string>{"history.db"});
    const fs::path history = board.run_dir() / "history.db";
    EXPECT_EQ(QueryHistory(history, "SELECT time FROM runs ORDER BY id"),
              (std::vector<std::string>{kFirstNight, kSecondNight}));

    // The next night, Bo Ek still ahead, moves against the night that failed: the same place.
    board.Remove("web");
    PutUsersOfTheNight(board, 22, 31);
    const RunResult next = RunNight(board, kThirdNight);
    ASSERT_EQ(next.exit_code, 0) << next;
    EXPECT_EQ(MovementOf(board.Get("figures.json"), "Bo Ek"), "\"same\"");
  }
}

}  // namespace
}  // namespace end_to_end
