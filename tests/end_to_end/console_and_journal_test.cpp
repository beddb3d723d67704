// SPDX-License-Identifier: MIT
// The console and the standard descriptors: a console whose reader has gone, standard
// descriptors closed at the start, the figures file named as the console's own file, and the
// error priority of a failure's lines on the journal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "end_to_end/board_fixture.h"

namespace end_to_end {
namespace {

void ReadOnlyAnsiBulletin(Board& b) {
  b.Put("BULLET.GRE", kOldBulletin);
  fs::permissions(b.run_dir() / "BULLET.GRE", fs::perms(0444));
}

// `| head -c1`, or a log pipe that died: every console write fails, and the run goes on.
TEST(EndToEnd, AConsoleWhoseReaderHasGoneNeverStopsTheRun) {
  struct Case {
    const char* name;
    void (*arrange)(Board&);
    int exit_code;
    std::string kept_old;  // the bulletin still holding kOldBulletin, if any
  } const cases[] = {
      {"a run to its end", Nothing, 0, ""},
      {"a run that fails at the ANSI bulletin", ReadOnlyAnsiBulletin, 1, "BULLET.GRE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutSmallBoard(board);
    c.arrange(board);
    int pipe_ends[2];
    ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    close(pipe_ends[0]);  // the reader is gone before the first line
    const RunResult run = board.Run(kRunParameters, {.output_fd = pipe_ends[1]});
    close(pipe_ends[1]);
    EXPECT_EQ(run.exit_code, c.exit_code) << run;
    EXPECT_EQ(board.NamesStartingWith("BULLET"),
              (std::vector<std::string>{"BULLET.E", "BULLET.GRE"}));
    EXPECT_EQ(board.NamesStartingWith(".velmoran-"), std::vector<std::string>{});
    EXPECT_EQ(board.Get("BULLET.E").size(), BulletinSize("BULLET.E"));
    if (c.kept_old.empty()) {
      EXPECT_EQ(board.Get("BULLET.GRE").size(), BulletinSize("BULLET.GRE"));
    } else {
      EXPECT_EQ(board.Get(c.kept_old), kOldBulletin);
    }
  }
}

// Started without standard output, the run would otherwise write its console lines into the
// first file it holds open: yesterday's bulletin, which a failed write then keeps.
TEST(EndToEnd, StandardDescriptorsClosedAtTheStartNeverTakeABulletinsPlace) {
  struct Case {
    const char* name;
    std::vector<int> closed;
  } const cases[] = {
      {"standard output closed", {1}},
      {"standard input, output and error closed", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutSmallBoard(board);
    board.Put("BULLET.E", kOldBulletin);
    const RunResult run =
        board.Run(kRunParameters, {.file_size_limit = 1000, .closed_descriptors = c.closed});
    EXPECT_EQ(run.exit_code, 1) << run;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(board.Get("BULLET.E"), kOldBulletin);
    EXPECT_EQ(board.NamesStartingWith(".velmoran-"), std::vector<std::string>{});
  }
}

// VELMORAN_JSON may name a regular file or a new name only: renamed over /dev/stdout, the
// figures would replace the log the console is appended to.
TEST(EndToEnd, TheFiguresFileIsARegularFileOrNothingIsWritten) {
  const std::string kWritten = kBanner + kScan + kEnglishBulletins;
  struct Case {
    const char* name;
    std::string variable;
    void (*arrange)(Board&);
    int exit_code;
    std::string out;  // after the bulletins' lines
  } const cases[] = {
      {"/dev/stdout, the console appended to a log", "/dev/stdout", Nothing, 1,
       Framed("Cannot create JSON-figures: /dev/stdout", "not a regular file: /proc/self/fd/1")},
      {"a descriptor's name", "/proc/self/fd/1", Nothing, 1,
       Framed("Cannot create JSON-figures: /proc/self/fd/1",
              "not a regular file: /proc/self/fd/1")},
      {"/dev/null", "/dev/null", Nothing, 1,
       Framed("Cannot create JSON-figures: /dev/null", "not a regular file: /dev/null")},
      {"a link to /dev/null", "figures.json",
       [](Board& b) { fs::create_symlink("/dev/null", b.run_dir() / "figures.json"); }, 1,
       Framed("Cannot create JSON-figures: figures.json", "not a regular file: /dev/null")},
      {"a link to a regular file", "figures.json",
       [](Board& b) {
         b.Put("web/figures.json", "yesterday's figures");
         fs::create_symlink("web/figures.json", b.run_dir() / "figures.json");
       },
       0, "Making JSON-figures   : figures.json\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutSmallBoard(board);
    c.arrange(board);
    const LogFile log(board.run_dir() / "console.log", "log start\n");
    const RunResult run = board.Run(
        kRunParameters, {.environment = {"VELMORAN_JSON=" + c.variable}, .output_fd = log.fd()});
    EXPECT_EQ(run.exit_code, c.exit_code) << run;
    EXPECT_EQ(log.Read(), "log start\n" + kWritten + c.out);
    EXPECT_EQ(board.NamesStartingWith(".velmoran-"), std::vector<std::string>{});
    if (c.exit_code == 0) {
      EXPECT_TRUE(fs::is_symlink(board.run_dir() / "figures.json"));
      EXPECT_EQ(board.Get("web/figures.json").rfind("{\n  \"program\": ", 0), 0u);
    }
  }
}

// Only on the journal, and there only the lines of the failure, carry the error priority.
TEST(EndToEnd, OnTheJournalTheLinesOfAFailureCarryTheErrorPriority) {
  struct Case {
    const char* name;
    bool journal;  // JOURNAL_STREAM names the output, else another file
    std::vector<std::string> parameters;
    void (*arrange)(Board&);
    int exit_code;
    std::string out;
  } const cases[] = {
      {"a failed bulletin", true, kRunParameters, ReadOnlyAnsiBulletin, 1,
       kBanner + kScan + MakingAscii("BULLET.E") + "\n" +
           AsJournalErrors("Cannot create ANSI-bulletin: BULLET.GRE\n"
                           "  (read-only file: BULLET.GRE)\n") +
           "\n"},
      {"USERS.DAT missing", true, kRunParameters,
       [](Board& b) { b.Remove(Board::DataDir() / "users.dat"); }, 1,
       kBanner + AsJournalErrors(BusyUsers("no such file: $RUN/drive-c/bbs/data/USERS.DAT"))},
      {"too few parameters", true, {"KESTRA.CFG"}, Nothing, 2, AsJournalErrors(kUsage)},
      {"a run to its end, its note on STATFILE no failure", true, kRunParameters,
       [](Board& b) { b.Remove(Board::DataDir() / "statfile"); }, 0,
       ResetDateFallback(" not found! Therefore the date for",
                         "no such file: $RUN/drive-c/bbs/data/STATFILE") +
           kBanner + kScan + kEnglishBulletins},
      {"a failed bulletin, JOURNAL_STREAM of another file", false, kRunParameters,
       ReadOnlyAnsiBulletin, 1,
       kBanner + kScan + MakingAscii("BULLET.E") +
           Framed("Cannot create ANSI-bulletin: BULLET.GRE", "read-only file: BULLET.GRE")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutSmallBoard(board);
    c.arrange(board);
    const LogFile output(board.run_dir() / "journal.out", "");
    const fs::path stream =
        c.journal ? board.run_dir() / "journal.out" : board.run_dir() / "KESTRA.CFG";
    const RunResult run = board.Run(
        c.parameters,
        {.environment = {"JOURNAL_STREAM=" + DeviceAndInode(stream)}, .output_fd = output.fd()});
    EXPECT_EQ(run.exit_code, c.exit_code) << run;
    EXPECT_EQ(output.Read(), InRunFolder(c.out, board));
  }
}

}  // namespace
}  // namespace end_to_end
