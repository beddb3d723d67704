// SPDX-License-Identifier: MIT
// The web page as a run writes it: a page per language, readable by a web server whatever the
// run's umask and writable by no one else, the names of the file of private names in none of
// its files while the board's bulletins keep them, and the lists named by their titles.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "end_to_end/board_fixture.h"
#include "end_to_end/history_board.h"

namespace end_to_end {
namespace {

// Two languages, a list of uploads with titles, a caller who asked to be left off and short
// names for the others; the page's figures beside it.
void PutBoardWithAPage(const Board& board) {
  PutSmallBoard(board);
  board.Put("VELMORAN.N", kNorwegian);
  board.Put("private.txt", "ann lee\n");
  board.Put(
      "velmoran.toml",
      "[history]\npath = \"history.db\"\n"
      "[web]\nfolder = \"web\"\ntitle = \"Small <BBS>\"\nprivate_names = \"private.txt\"\n"
      "short_names = true\nfigures = true\nlanguage = \"N\"\n"
      "[web.texts.N]\nlang = \"nb\"\nname_left_off = \"(tatt bort)\"\n"
      "[[lists]]\ncounter = \"uploads\"\nbulletin = \"TOPUP\"\n"
      "[lists.texts.E]\ntitle = \"Top uploaders\"\n[lists.texts.N]\ntitle = \"Flest filer\"\n");
}

std::vector<fs::path> FilesOf(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    files.push_back(entry.path());
  }
  return files;
}

unsigned ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777U;
}

// Whatever the umask the shipped unit sets (0027) or a careless shell has (0000), a web server
// of another user may read every file, and no one but the run's user may change one.
TEST(WebPage, IsReadableByAllAndWritableByTheRunAloneWhateverTheUmask) {
  for (const mode_t umask_of_run : {mode_t{0027}, mode_t{0000}, mode_t{0077}}) {
    SCOPED_TRACE("umask " + std::to_string(umask_of_run));
    Board board;
    PutBoardWithAPage(board);
    const mode_t before = umask(umask_of_run);
    const RunResult run = board.Run(kRunParameters);
    umask(before);
    ASSERT_EQ(run.exit_code, 0) << run;
    const fs::path web = board.run_dir() / "web";
    EXPECT_EQ(ModeOf(web), 0755U);  // the folder the run made for it
    const std::vector<fs::path> files = FilesOf(web);
    EXPECT_EQ(files.size(), 2U * 6U + 2U);  // each language's six, the icon and the figures
    for (const fs::path& file : files) EXPECT_EQ(ModeOf(file), 0644U) << file.filename();
  }
}

TEST(WebPage, ShowsEveryLanguageWithTheListsTitlesAndNoNameLeftOff) {
  Board board;
  PutBoardWithAPage(board);
  const RunResult run = board.Run(kRunParameters);
  ASSERT_EQ(run.exit_code, 0) << run;
  // The board's own bulletins keep every name.
  EXPECT_NE(board.Get("BULLET.E").find("Ann Lee"), std::string::npos);
  EXPECT_NE(board.Get("TOPUP.N").find("Ann Lee"), std::string::npos);

  std::string site;
  for (const fs::path& file : FilesOf(board.run_dir() / "web")) {
    const std::string bytes = board.Get(fs::path("web") / file.filename());
    site += bytes;
    EXPECT_EQ(bytes.find("Ann"), std::string::npos) << file.filename() << " shows Ann Lee";
    // No list is named by its file: captions are titles.
    EXPECT_EQ(bytes.find("(BULLET)"), std::string::npos) << file.filename();
    EXPECT_EQ(bytes.find("(TOPUP)"), std::string::npos) << file.filename();
  }
  const std::string norwegian = board.Get("web/index.html");
  const std::string english = board.Get("web/index.e.html");
  EXPECT_NE(norwegian.find("<html lang=\"nb\">"), std::string::npos);
  EXPECT_NE(english.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(norwegian.find("hreflang=\"en\" href=\"index.e.html\""), std::string::npos);
  EXPECT_NE(english.find("hreflang=\"nb\" href=\"index.html\""), std::string::npos);
  // Each language named in the links: English as ever, another by its tag where the settings
  // give it no name.
  EXPECT_NE(norwegian.find(" lang=\"en\">English</a>"), std::string::npos);
  EXPECT_NE(english.find(" lang=\"nb\">nb</a>"), std::string::npos);
  // The lists' titles, in each page's language; the run's own list by its language file's.
  EXPECT_NE(english.find("<h2 id=\"list-2-h\">Top uploaders</h2>"), std::string::npos);
  EXPECT_NE(norwegian.find("<h2 id=\"list-2-h\">Flest filer</h2>"), std::string::npos);
  EXPECT_NE(english.find("<h2 id=\"list-1-h\">All-time top ten</h2>"), std::string::npos);
  // Ann is left off, in each language's word; the others shortened; the title escaped.
  EXPECT_NE(norwegian.find(">(tatt bort)</td>"), std::string::npos);
  EXPECT_NE(english.find(">(name left off)</td>"), std::string::npos);
  EXPECT_NE(site.find("Siv S. (SysOp)"), std::string::npos);
  EXPECT_EQ(site.find("Siv Sysop"), std::string::npos);
  EXPECT_NE(norwegian.find("<title>Small &lt;BBS&gt;</title>"), std::string::npos);
  EXPECT_NE(board.Get("web/figures.json").find("\"schema_version\""), std::string::npos);
  EXPECT_NE(board.Get("web/feed.xml").find("<feed xmlns=\"http://www.w3.org/2005/Atom\""),
            std::string::npos);
}

// The month's race is the run's own list's when the settings name none, found by the same key
// as its tables whatever the bytes of parameter 2: here an "å" of code page 865 (0x86), which
// is upper-cased to "Å" (0x8F) like any letter.
TEST(WebPage, TheRaceOfTheRunsOwnListIsDrawnWhateverTheLettersOfItsName) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  Board board;
  PutSmallBoard(board);
  board.Put("velmoran.toml", "[history]\npath = 'history.db'\n[web]\nfolder = 'web'\n");
  struct Night {
    const char* at;
    std::int32_t ann_calls;
    std::int32_t bo_calls;
  } const nights[] = {{"2026-12-01 03:00:00", 20, 10}, {"2026-12-02 03:00:00", 25, 30}};
  for (const Night& night : nights) {
    PutUsersOfTheNight(board, night.ann_calls, night.bo_calls);
    const RunResult run =
        board.Run({"KESTRA.CFG", "BULL\x86", "/N"}, {.fake_time = true, .clock_at = night.at});
    ASSERT_EQ(run.exit_code, 0) << run;
  }
  const std::string race = board.Get("web/month-race.svg");
  EXPECT_NE(race.find(">Bo Ek 20<"), std::string::npos) << race;
  EXPECT_NE(race.find(">Ann Lee 5<"), std::string::npos) << race;
}

}  // namespace
}  // namespace end_to_end
