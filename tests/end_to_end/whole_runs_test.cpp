// SPDX-License-Identifier: MIT
// Whole runs on the full golden board and the old board, their bulletins byte for byte: every
// language as the SysOp option says, two language files of one letter, the exclusion file in
// each encoding an editor saves, figures of many digits, and the viewer on a written bulletin.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "end_to_end/board_fixture.h"
#include "support/golden.h"
#include "support/golden_boards.h"
#include "support/host_files.h"

namespace end_to_end {
namespace {

using support::DosLines;
using support::kAaCapital;
using support::kOe;
using support::kOeCapital;
using support::MakeHostConfig;
using support::MakeStatFile;
using support::MakeUsersFile;
using support::UserSpec;

// The full golden board (support::FullBoardUsers) with both exclusion lists.
void PutFullBoard(const Board& board) {
  const std::vector<UserSpec> users = support::FullBoardUsers();
  board.Put("KESTRA.CFG", MakeHostConfig(10, "C:\\BBS\\DATA\\"));
  board.Put(Board::DataDir() / "statfile", MakeStatFile(96, 3, 1));
  board.Put(Board::DataDir() / "users.dat", MakeUsersFile(users));
  board.Put("VELMORAN.EXC", DosLines({"dina holm"}));
  board.Put("sysop.exc", DosLines({"BJ" + kOeCapital + "RN " + kAaCapital + "S"}));
  board.Put("VELMORAN.E", kEnglish);
  board.Put("velmoran.n", kNorwegian);
}

TEST(EndToEnd, WholeRunsWriteEveryLanguageAsTheSysOpOptionSays) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* name;
    std::vector<std::string> parameters;
    std::vector<std::string> goldens;  // of Bullet.E, Bullet.GRE, Bullet.N, Bullet.GRN
    std::string note = "";             // the line or lines after the banner
    std::vector<std::string> environment = {};
    std::vector<std::string> lists = {};  // the lists' base names, as the console shows them
  };
  const Case cases[] = {
      // sysop.exc exists, so VELMORAN.EXC is not read: Dina Holm is ranked, Bjørn Ås is not.
      {"include, own exclusion file",
       {"KESTRA.CFG", "Bullet", "/S", "sysop.exc"},
       {"end_to_end_include.E.txt", "end_to_end_include.GRE.ans", "end_to_end_include.N.txt",
        "end_to_end_include.GRN.ans"}},
      // NOSUCH.EXC is missing, so VELMORAN.EXC is: Dina Holm is left out, Bjørn Ås is ranked.
      {"totals only, missing exclusion file",
       {"KESTRA.CFG", "Bullet", "/X", "NOSUCH.EXC"},
       {"end_to_end_totals_only.E.txt"},
       "Exclusion file NOSUCH.EXC not found: using VELMORAN.EXC\n\n"},
      {"none", {"KESTRA.CFG", "Bullet", "/N"}, {"end_to_end_none.E.txt"}},
      // The sample board's settings: every list, each language's after its own bulletins, and
      // these the same bytes as without the lists.
      {"include, every list of the sample board without its history",
       {"KESTRA.CFG", "Bullet", "/S", "sysop.exc"},
       {"end_to_end_include.E.txt", "end_to_end_include.GRE.ans", "end_to_end_include.N.txt",
        "end_to_end_include.GRN.ans"},
       "",
       {"VELMORAN_SETTINGS=" VELMORAN_SOURCE_DIR "/tests/support/every_list.toml"},
       {"TOPMSG", "TOPUP", "TOPDOWN", "TOPTIME", "TOPCALLS"}},
  };
  const std::vector<std::string> bulletins = {"Bullet.E", "Bullet.GRE", "Bullet.GRN", "Bullet.N"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutFullBoard(board);
    const RunResult run =
        board.Run(c.parameters, {.fake_time = true, .environment = c.environment});
    EXPECT_EQ(run.exit_code, 0) << run;
    // The console shows the names upper-cased; the files keep the base name as typed.
    std::string making;
    for (const char* letter : {"E", "N"}) {
      making += MakingAscii(std::string("BULLET.") + letter) +
                MakingAnsi(std::string("BULLET.GR") + letter);
      for (const std::string& list : c.lists) {
        making += MakingAscii(list + "." + letter) + MakingAnsi(list + ".GR" + letter);
        EXPECT_EQ(board.Get(list + "." + letter).size(), BulletinSize(list + "." + letter));
        EXPECT_EQ(board.Get(list + ".GR" + letter).size(), BulletinSize(list + ".GR"));
      }
    }
    EXPECT_EQ(run.out, kBanner + c.note + "Reading C:\\BBS\\DATA\\USERS.DAT\n....\n\n" + making);
    ASSERT_EQ(board.NamesStartingWith("Bullet"), bulletins);
    EXPECT_EQ(board.NamesStartingWith(".velmoran-"), std::vector<std::string>{});
    for (const std::string& name : bulletins) {
      EXPECT_EQ(board.Get(name).size(), BulletinSize(name)) << name;
    }
    const char* const order[] = {"Bullet.E", "Bullet.GRE", "Bullet.N", "Bullet.GRN"};
    for (std::size_t i = 0; i < c.goldens.size(); ++i) {
      EXPECT_TRUE(support::MatchesSnapshot(c.goldens[i], board.Get(order[i]))) << order[i];
    }
  }
}

// Two language files of one letter (VELMORAN.E and velmoran.e, both found on Linux) make that
// language's bulletins twice, the second replacing the first, as each language's always did:
// the run puts the first in place before it makes the second.
TEST(EndToEnd, TwoLanguageFilesOfOneLetterMakeItsBulletinsTwice) {
  Board board;
  PutFullBoard(board);
  board.Put("velmoran.e", kEnglish);
  const RunResult run = board.Run({"KESTRA.CFG", "Bullet", "/S"});
  EXPECT_EQ(run.exit_code, 0) << run;
  const std::string english = MakingAscii("BULLET.E") + MakingAnsi("BULLET.GRE");
  // In the byte order of the names: VELMORAN.E, velmoran.e, velmoran.n.
  EXPECT_NE(run.out.find(english + english + MakingAscii("BULLET.N") + MakingAnsi("BULLET.GRN")),
            std::string::npos)
      << run.out;
  EXPECT_EQ(board.Get("Bullet.E").size(), BulletinSize("Bullet.E"));
  EXPECT_EQ(board.NamesStartingWith(".velmoran-"), std::vector<std::string>{});
}

// Whatever the editor saved, an excluded user is in neither bulletin, and a user not excluded
// is in both: the bulletins are searched for the names as the host stores them.
TEST(EndToEnd, ExcludedUsersAreInNeitherBulletinWhateverTheExclusionFilesEncoding) {
  const std::string bjorn = "Bj" + kOe + "rn " + kAaCapital + "s";
  // The ANSI bulletin shows fewer characters of a name than this.
  const std::string maria = "Maria Elisabeth Kristi";
  const std::string maria_utf8 = "Maria Elisabeth Kristiansen-\xC3\x98verb\xC3\xB8";
  std::string maria_long_utf8 = maria_utf8 + " ";  // 37 bytes, then 220 of ø
  for (int i = 0; i < 110; ++i) maria_long_utf8 += "\xC3\xB8";
  struct Case {
    const char* name;
    std::string exclusions;  // VELMORAN.EXC
    std::vector<std::string> hidden;
    std::string note = "";  // the lines after the banner
  };
  const Case cases[] = {
      {"nobody excluded", DosLines({"NOBODY"}), {}},
      {"code page 865, CR LF",
       DosLines({"BJ" + kOeCapital + "RN " + kAaCapital + "S",
                 "maria elisabeth kristiansen-" + kOeCapital + "verb" + kOe}),
       {bjorn, maria}},
      {"UTF-8, LF, as printf writes it",
       "Bj\xC3\xB8rn \xC3\x85s\n" + maria_utf8 + "\n",
       {bjorn, maria}},
      {"UTF-8 with a byte-order mark, CR LF",
       "\xEF\xBB\xBF"
       "Bj\xC3\xB8rn \xC3\x85s\r\n" +
           maria_utf8 + "\r\n",
       {bjorn, maria}},
      // Only the first 30 characters count; after the mark the cut at 255 bytes falls between
      // two ø, where 252 bytes would end inside one.
      {"UTF-8 with a byte-order mark before a line longer than the cut",
       "\xEF\xBB\xBF" + maria_long_utf8 + "\nDina Holm\n",
       {maria, "Dina Holm"}},
      {"mixed: code page 865 and UTF-8", DosLines({bjorn}) + maria_utf8 + "\n", {bjorn, maria}},
      {"UTF-8 with a name code page 865 cannot show",
       "\xC5\x81ukasz Nowak\nBj\xC3\xB8rn \xC3\x85s\n",
       {bjorn},
       "Exclusion file line 1: ?ukasz Nowak cannot be a user name\n\n"},
  };
  const std::vector<std::string> everybody = {bjorn, maria, "Dina Holm", "Ann Lee"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutFullBoard(board);
    board.Remove("velmoran.n");
    board.Put("VELMORAN.EXC", c.exclusions);
    const RunResult run = board.Run({"KESTRA.CFG", "BULLET", "/N"});
    ASSERT_EQ(run.exit_code, 0) << run;
    EXPECT_EQ(run.out,
              kBanner + c.note + "Reading C:\\BBS\\DATA\\USERS.DAT\n....\n\n" + kEnglishBulletins);
    for (const std::string bulletin : {"BULLET.E", "BULLET.GRE"}) {
      const std::string bytes = board.Get(bulletin);
      EXPECT_EQ(bytes.size(), BulletinSize(bulletin));
      for (const std::string& name : everybody) {
        const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), name) != c.hidden.end();
        EXPECT_EQ(bytes.find(name) == std::string::npos, hidden) << bulletin << ": " << name;
      }
    }
  }
}

// A board that has run for years: more than a million calls and 10,000 hours in all, users with
// seven-digit figures, counters of eight and nine digits. No figure may lose a digit. One user
// has put line ends, an end-of-file byte and a screen clear into his name: they show as "?".
TEST(EndToEnd, FiguresOfAnOldBoardShowEveryDigit) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  const std::vector<UserSpec> users = support::OldBoardUsers();
  Board board;
  board.Put("KESTRA.CFG", MakeHostConfig(10, "C:\\BBS\\DATA\\"));
  board.Put(Board::DataDir() / "statfile", MakeStatFile(96, 3, 1));
  board.Put(Board::DataDir() / "users.dat", MakeUsersFile(users));
  board.Put("VELMORAN.EXC", DosLines({"NOBODY"}));
  board.Put("VELMORAN.E", kEnglish);
  const RunResult run = board.Run({"KESTRA.CFG", "Bullet", "/S"}, {.fake_time = true});
  EXPECT_EQ(run.exit_code, 0) << run;
  EXPECT_EQ(run.out, kBanner + kScan + MakingAscii("BULLET.E") + MakingAnsi("BULLET.GRE"));
  EXPECT_TRUE(support::MatchesSnapshot("end_to_end_old_board.E.txt", board.Get("Bullet.E")));
  EXPECT_TRUE(support::MatchesSnapshot("end_to_end_old_board.GRE.ans", board.Get("Bullet.GRE")));
}

TEST(EndToEnd, ViewerShowsAWrittenAnsiBulletinInUtf8) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  Board board;
  PutFullBoard(board);
  const RunResult run = board.Run({"KESTRA.CFG", "Bullet", "/S", "sysop.exc"}, {.fake_time = true});
  ASSERT_EQ(run.exit_code, 0) << run;
  // Into a file the viewer leaves colours out unless asked.
  const RunResult view = board.RunProgram(kViewer, {"--color=always", "Bullet.GRN"});
  ASSERT_EQ(view.exit_code, 0) << view;
  // Box lines and Norwegian letters in UTF-8, LF line ends, every colour sequence kept.
  EXPECT_TRUE(support::MatchesSnapshot("end_to_end_include.GRN.utf8", view.out));
  const auto escapes = [](const std::string& s) { return std::count(s.begin(), s.end(), '\x1b'); };
  EXPECT_EQ(escapes(view.out), escapes(board.Get("Bullet.GRN")));
}

}  // namespace
}  // namespace end_to_end
