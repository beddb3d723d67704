// SPDX-License-Identifier: MIT
// The history's path and the web folder as the settings file names them: a path that is another
// of the run's files, or no place for a database, stops the run at the settings file with
// nothing written; a DOS path is mapped through its drive; and whatever the umask, nothing the
// run makes may be written by others.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "end_to_end/board_fixture.h"
#include "support/files.h"

namespace end_to_end {
namespace {

std::string SettingsFault(const std::string& what) {
  return Framed("Error in settings file velmoran.toml line 2 column 8: \"path\" " + what);
}

TEST(EndToEnd, AHistoryPathThatIsAnotherFileOfTheRunOrNoPlaceForADatabaseIsASettingsFault) {
  struct Case {
    const char* name;
    std::string path;  // as the settings file writes it
    std::function<void(Board&)> arrange;
    std::string what;
    std::string untouched = "";  // a file that must keep its bytes, relative to the run folder
    std::vector<std::string> environment = {};
    std::string web = "";  // the [web] folder, if any
  };
  const Case cases[] = {
      {"a bulletin of parameter 2", "'BULLET.E'", [](Board& b) { b.Put("BULLET.E", kOldBulletin); },
       "is one of parameter 2's bulletins", "BULLET.E"},
      {"a bulletin not made yet", "'bullet.gre'", Nothing, "is one of parameter 2's bulletins"},
      {"a file of the web page",
       "'web/index.html'",
       Nothing,
       "is in the web folder, where the page is written",
       "",
       {},
       "web"},
      {"the host's STATFILE", "'drive-c/bbs/data/statfile'", Nothing, "is the host's STATFILE",
       "drive-c/bbs/data/statfile"},
      {"the host's empty STATFILE", "'drive-c/bbs/data/statfile'",
       [](Board& b) { b.Put(Board::DataDir() / "statfile", ""); },
       "is an empty file: a history is made only where no file is", "drive-c/bbs/data/statfile"},
      {"the host's USERS.DAT by its DOS name", "'C:\\BBS\\DATA\\USERS.DAT'", Nothing,
       "is the host's USERS.DAT", "drive-c/bbs/data/users.dat"},
      {"the configuration file", "'kestra.cfg'", Nothing, "is the configuration file, parameter 1",
       "KESTRA.CFG"},
      {"a language file", "'VELMORAN.E'", Nothing, "is a language file", "VELMORAN.E"},
      {"the exclusion file", "'VELMORAN.EXC'", Nothing, "is the exclusion file VELMORAN.EXC",
       "VELMORAN.EXC"},
      {"the settings file", "'velmoran.toml'", Nothing, "is the settings file", "velmoran.toml"},
      {"the figures file",
       "'figures.json'",
       [](Board& b) { b.Put("figures.json", "{}"); },
       "is the figures file, VELMORAN_JSON",
       "figures.json",
       {"VELMORAN_JSON=figures.json"}},
      {"an empty file", "'empty.db'", [](Board& b) { b.Put("empty.db", ""); },
       "is an empty file: a history is made only where no file is", "empty.db"},
      {"a folder", "'folder'", [](Board& b) { fs::create_directory(b.run_dir() / "folder"); },
       "is a folder"},
      {"a FIFO", "'fifo'",
       [](Board& b) { ASSERT_EQ(mkfifo((b.run_dir() / "fifo").c_str(), 0600), 0); },
       "is not a regular file"},
      {"the standard output", "'/dev/stdout'", Nothing, "is not a regular file"},
      {"the null device", "'/dev/null'", Nothing, "is not a regular file"},
      {"a drive without a mapping", "'D:\\BBS\\HISTORY.DB'", Nothing,
       "is on drive D:, which has no mapping: set VELMORAN_DRIVE_D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutSmallBoard(board);
    std::string settings = "[history]\npath = " + c.path + "\n";
    if (!c.web.empty()) settings += "[web]\nfolder = '" + c.web + "'\n";
    board.Put("velmoran.toml", settings);
    c.arrange(board);
    const std::string before = c.untouched.empty() ? "" : board.Get(c.untouched);
    // SQLite would make its journal beside /dev/null; a run of an older build may have left one.
    const bool null_journal_before = fs::exists("/dev/null-journal");
    const RunResult run = board.Run({"KESTRA.CFG", "BULLET", "/S"}, {.environment = c.environment});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(run.out, SettingsFault(c.what));
    if (!c.untouched.empty()) {
      EXPECT_EQ(board.Get(c.untouched), before);
    }
    // Nothing written: no bulletin, no database, no journal beside any of them.
    EXPECT_EQ(board.NamesStartingWith("BULLET"), board.Get("BULLET.E").empty()
                                                     ? std::vector<std::string>{}
                                                     : std::vector<std::string>{"BULLET.E"});
    for (const std::string& folder : {std::string("."), std::string("drive-c/bbs/data")}) {
      for (const auto& entry : fs::directory_iterator(board.run_dir() / folder)) {
        EXPECT_EQ(entry.path().string().find("-journal"), std::string::npos) << entry.path();
      }
    }
    EXPECT_FALSE(fs::exists(board.run_dir() / "web"));
    EXPECT_EQ(fs::exists("/dev/null-journal"), null_journal_before);
  }
}

// 'C:\BBS\WEB' is the web folder below drive C:'s folder, as C:\BBS\BULLET is a bulletin there;
// no folder of that name is made in the run folder. The history's folder, missing, is made.
TEST(EndToEnd, ADosPathAsTheHistoryOrTheWebFolderIsMappedThroughItsDrive) {
  Board board;
  PutSmallBoard(board);
  board.Put("velmoran.toml",
            "[history]\npath = 'C:\\BBS\\HIST\\HISTORY.DB'\n[web]\nfolder = 'C:\\BBS\\WEB'\n");
  for (int night = 1; night <= 2; ++night) {
    SCOPED_TRACE(night);
    const RunResult run = board.Run({"KESTRA.CFG", "C:\\BBS\\BULLET", "/S"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Recording history     : C:\\BBS\\HIST\\HISTORY.DB\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(fs::is_regular_file(board.run_dir() / "drive-c/bbs/HIST/HISTORY.DB"));
    EXPECT_TRUE(fs::is_regular_file(board.run_dir() / "drive-c/bbs/WEB/index.html"));
    EXPECT_EQ(board.Get("drive-c/bbs/BULLET.E").size(), 1604U);
    for (const auto& entry : fs::directory_iterator(board.run_dir())) {
      EXPECT_EQ(entry.path().filename().string().find(':'), std::string::npos) << entry.path();
    }
  }
}

// A new bulletin, the page, the history and the folders the run makes for them: never writable
// by others, whatever the umask; the page and its folder readable by all whatever the umask.
TEST(EndToEnd, WhatTheRunMakesIsNeverWritableByOthersWhateverTheUmask) {
  struct Case {
    mode_t umask;
    mode_t bulletin;
    mode_t history_folder;
  } const cases[] = {{0, 0644, 0775}, {002, 0644, 0775}, {077, 0600, 0700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
    Board board;
    PutSmallBoard(board);
    board.Put("velmoran.toml", "[history]\npath = 'hist/history.db'\n[web]\nfolder = 'web'\n");
    const mode_t old_umask = umask(c.umask);
    const RunResult run = board.Run({"KESTRA.CFG", "BULLET", "/S"});
    umask(old_umask);
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(support::PermissionsOf(board.run_dir() / "BULLET.E"), c.bulletin);
    EXPECT_EQ(support::PermissionsOf(board.run_dir() / "BULLET.GRE"), c.bulletin);
    EXPECT_EQ(support::PermissionsOf(board.run_dir() / "hist"), c.history_folder);
    EXPECT_EQ(support::PermissionsOf(board.run_dir() / "web"), 0755U);
    for (const auto& entry : fs::directory_iterator(board.run_dir() / "web")) {
      EXPECT_EQ(support::PermissionsOf(entry.path()), 0644U) << entry.path();
    }
    for (const auto& entry : fs::directory_iterator(board.run_dir() / "hist")) {
      EXPECT_EQ(support::PermissionsOf(entry.path()) & 022, 0U) << entry.path();
    }
  }
}

}  // namespace
}  // namespace end_to_end
