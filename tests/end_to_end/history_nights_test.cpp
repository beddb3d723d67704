// SPDX-License-Identifier: MIT
// The nights a history keeps, as the board's clock gives them: one night a day, the autumn
// night's hour twice over, and the SysOp forgetting the nights after a day
// (--forget-history-after), with what that refuses and leaves as it was; and a statistics
// reset in mid-week.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "end_to_end/board_fixture.h"
#include "end_to_end/history_board.h"
#include "support/host_files.h"

namespace end_to_end {
namespace {

const std::string kHistory = "[history]\npath = 'history.db'\n";

// Every file of the run folder but the history itself.
std::vector<std::string> EveryFileButTheHistory(const Board& board) {
  std::vector<std::string> files = EveryFileOf(board);
  std::erase_if(files, [](const std::string& file) { return file.starts_with("history.db:"); });
  return files;
}

struct Night {
  const char* at;
  std::int32_t ann_calls;
  std::int32_t bo_calls;
};

void RunNights(const Board& board, const std::vector<Night>& nights) {
  for (const Night& night : nights) {
    SCOPED_TRACE(night.at);
    PutUsersOfTheNight(board, night.ann_calls, night.bo_calls);
    const RunResult run = RunNight(board, night.at);
    ASSERT_EQ(run.exit_code, 0) << run;
  }
}

// Ann Lee leads on the first night, Bo Ek on the two after. Once those two are forgotten the
// next night, led by Bo, moves against the first: Bo up, Ann down, where against the last
// night forgotten both would be the same.
TEST(HistoryNights, ForgettingTheNightsAfterADayMakesTheNextNightCountFromThatDay) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  Board board;
  PutSmallBoard(board);
  board.Put("velmoran.toml", kHistory);
  RunNights(board, {{"2026-12-22 03:00:00", 20, 10},
                    {"2026-12-23 03:00:00", 21, 30},
                    {"2026-12-24 03:00:00", 22, 31}});
  EXPECT_EQ(MovementOf(board.Get("figures.json"), "Bo Ek"), "\"same\"");
  const std::vector<std::string> before = EveryFileButTheHistory(board);

  const RunResult forget = board.Run({"--forget-history-after=2026-12-22"});
  EXPECT_EQ(forget.exit_code, 0) << forget;
  EXPECT_EQ(forget.out,
            "Forgetting history    : history.db\nForgot 2 runs recorded after 2026-12-22\n");
  // No bulletin, no figures, nothing but the history.
  EXPECT_EQ(EveryFileButTheHistory(board), before);
  const fs::path history = board.run_dir() / "history.db";
  EXPECT_EQ(QueryHistory(history, "SELECT time FROM runs"),
            std::vector<std::string>{"2026-12-22 03:00:00"});
  EXPECT_EQ(QueryHistory(history, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});

  const RunResult again = board.Run({"--forget-history-after=2026-12-22"});
  EXPECT_EQ(again.exit_code, 0) << again;
  EXPECT_EQ(again.out,
            "Forgetting history    : history.db\n"
            "No run recorded after 2026-12-22: nothing forgotten\n");

  RunNights(board, {{"2026-12-25 03:00:00", 23, 32}});
  const std::string figures = board.Get("figures.json");
  EXPECT_EQ(MovementOf(figures, "Bo Ek"), "\"up\", \"places\": 1");
  EXPECT_EQ(MovementOf(figures, "Ann Lee"), "\"down\", \"places\": 1");
  EXPECT_EQ(QueryHistory(history, "SELECT time FROM runs ORDER BY id"),
            (std::vector<std::string>{"2026-12-22 03:00:00", "2026-12-25 03:00:00"}));
}

// Whatever stops a forget, it says why with exit code 1, and every file, the history's too, is
// as it was.
TEST(HistoryNights, AForgetThatCannotBeDoneSaysWhyAndLeavesEveryFileAsItWas) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* name;
    std::string option;
    std::function<void(Board&)> arrange;
    std::string out;
    std::vector<std::string> environment = {};
    const char* hold = nullptr;  // how another program holds the history meanwhile
  };
  const std::string forget = "--forget-history-after=2026-12-22";
  const auto settings = [](const std::string& text) {
    return [text](Board& b) { b.Put("velmoran.toml", text); };
  };
  const Case cases[] = {
      {"a day the calendar lacks", "--forget-history-after=2026-02-29", Nothing,
       Framed("--forget-history-after needs a day as YYYY-MM-DD, not \"2026-02-29\"")},
      {"a day written another way", "--forget-history-after=24.12.2026", Nothing,
       Framed("--forget-history-after needs a day as YYYY-MM-DD, not \"24.12.2026\"")},
      {"the option without a day", "--forget-history-after", Nothing,
       Framed("--forget-history-after needs a day as YYYY-MM-DD, not \"\"")},
      {"no settings file", forget, [](Board& b) { b.Remove("velmoran.toml"); },
       Framed("Cannot read settings file: velmoran.toml", "no such file: velmoran.toml")},
      {"settings without a history", forget,
       settings("[[lists]]\ncounter = 'uploads'\nbulletin = 'TOPUP'\n"),
       Framed("No [history] in settings file: velmoran.toml")},
      {"the settings VELMORAN_SETTINGS names, without a history",
       forget,
       [](Board& b) { b.Put("other.toml", ""); },
       Framed("No [history] in settings file: other.toml"),
       {"VELMORAN_SETTINGS=other.toml"}},
      {"a history path that is a language file", forget,
       settings("[history]\npath = 'VELMORAN.E'\n"),
       Framed("Error in settings file velmoran.toml line 2 column 8: \"path\" is a language file")},
      {"no history at the path", forget, settings("[history]\npath = 'new.db'\n"),
       Framed("Cannot read history: new.db", "no such file: new.db")},
      {"no folder of the history at the path", forget,
       settings("[history]\npath = 'hist/history.db'\n"),
       Framed("Cannot read history: hist/history.db", "path not found: hist")},
      {"a file that is no history", forget,
       [](Board& b) {
         b.Put("velmoran.toml", "[history]\npath = 'notes.txt'\n");
         b.Put("notes.txt", "The board's notes\n");
       },
       "Forgetting history    : notes.txt\n" +
           Framed("Not a history database: notes.txt", "file is not a database")},
      {"a history another program holds",
       forget,
       settings(kHistory + "busy_timeout = 0\n"),
       "Forgetting history    : history.db\n" +
           Framed("Cannot read history: history.db", "database is locked"),
       {},
       "BEGIN EXCLUSIVE"},
      {"a history another program writes",
       forget,
       settings(kHistory + "busy_timeout = 0\n"),
       "Forgetting history    : history.db\n" +
           Framed("Cannot write history: history.db", "database is locked"),
       {},
       "BEGIN IMMEDIATE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutSmallBoard(board);
    board.Put("velmoran.toml", kHistory);
    RunNights(board, {{"2026-12-22 03:00:00", 20, 10}, {"2026-12-23 03:00:00", 21, 30}});
    c.arrange(board);
    const std::vector<std::string> before = EveryFileOf(board);
    std::optional<HistoryHolder> holder;
    if (c.hold != nullptr) {
      holder.emplace(board.run_dir() / "history.db", c.hold);
      ASSERT_TRUE(holder->holding());
    }
    const RunResult run = board.Run({c.option}, {.environment = c.environment});
    holder.reset();
    EXPECT_EQ(run.exit_code, 1) << run;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(EveryFileOf(board), before);
  }
}

// A second run on a day replaces that day's night: it moves against the day before, as the
// first run of the day did, not against the first run of the day.
TEST(HistoryNights, ASecondRunOnADayReplacesThatDaysNight) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  Board board;
  PutSmallBoard(board);
  board.Put("velmoran.toml", kHistory);
  RunNights(board, {{"2026-12-22 03:00:00", 20, 10}, {"2026-12-23 03:00:00", 21, 30}});
  const std::string first = board.Get("figures.json");
  RunNights(board, {{"2026-12-23 22:00:00", 21, 30}});
  const std::string again = board.Get("figures.json");
  for (const std::string& figures : {first, again}) {
    EXPECT_EQ(MovementOf(figures, "Bo Ek"), "\"up\", \"places\": 1");
    EXPECT_EQ(MovementOf(figures, "Ann Lee"), "\"down\", \"places\": 1");
  }
  EXPECT_EQ(QueryHistory(board.run_dir() / "history.db", "SELECT time FROM runs ORDER BY id"),
            (std::vector<std::string>{"2026-12-22 03:00:00", "2026-12-23 22:00:00"}));
}

// On the autumn night the board's clock shows 02:50 summer time (UTC+2), and forty minutes
// later 02:10 winter time (UTC+1): no clock going back, and one night of that day. A clock
// truly before the last run is one, and records nothing.
TEST(HistoryNights, TheAutumnNightsHourTwiceOverIsNoClockGoingBack) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  Board board;
  PutSmallBoard(board);
  board.Put("velmoran.toml", kHistory);
  struct Run {
    const char* at;
    const char* zone;  // as Europe/Oslo's rules give the offset that night
    int exit_code;
  } const runs[] = {
      {"2026-10-24 03:00:00", "TZ=CEST-2", 0},
      {"2026-10-25 02:50:00", "TZ=CEST-2", 0},
      {"2026-10-25 02:10:00", "TZ=CET-1", 0},
      {"2026-10-25 01:05:00", "TZ=CET-1", 1},  // 00:05 UTC: before the run of 01:10 UTC
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.at);
    PutUsersOfTheNight(board, 20, 10);
    const RunResult run = RunNight(board, r.at, {r.zone});
    EXPECT_EQ(run.exit_code, r.exit_code) << run;
  }
  EXPECT_EQ(QueryHistory(board.run_dir() / "history.db",
                         "SELECT time || ' ' || utc_offset FROM runs ORDER BY id"),
            (std::vector<std::string>{"2026-10-24 03:00:00 7200", "2026-10-25 02:10:00 3600"}));
}

// A statistics reset in mid-week is no growth and no loss: the week grows by each user's calls
// since its first run, whatever the figures since the reset did (here they fell from 30 to 4).
TEST(HistoryNights, AStatisticsResetInMidWeekLeavesTheWeeksGrowthTheCallsMade) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  Board board;
  PutSmallBoard(board);
  board.Put("velmoran.toml", kHistory);
  RunNights(board, {{"2026-12-21 03:00:00", 20, 10}});
  board.Put(Board::DataDir() / "statfile", support::MakeStatFile(26, 12, 22));
  board.Put(
      Board::DataDir() / "users.dat",
      support::MakeUsersFile({{.name = "Siv Sysop", .ranked_count = 900},
                              {.name = "Ann Lee", .ranked_count = 22, .ranked_count_at_reset = 21},
                              {.name = "Bo Ek", .ranked_count = 15, .ranked_count_at_reset = 12}}));
  const RunResult run = RunNight(board, "2026-12-22 03:00:00");
  ASSERT_EQ(run.exit_code, 0) << run;
  const std::string figures = board.Get("figures.json");
  const std::size_t week = figures.find("\"kind\": \"week\"");
  ASSERT_NE(week, std::string::npos) << figures;
  const std::size_t calls = figures.find("\"RankedCount\": ", week);
  ASSERT_NE(calls, std::string::npos) << figures;
  EXPECT_EQ(figures.substr(calls, figures.find(',', calls) - calls), "\"RankedCount\": 7");
  EXPECT_EQ(QueryHistory(board.run_dir() / "history.db",
                         "SELECT name || '=' || value FROM tables WHERE run = 2 AND kind = 'week' "
                         "ORDER BY place"),
            (std::vector<std::string>{"Bo Ek=5", "Ann Lee=2"}));
}

}  // namespace
}  // namespace end_to_end
