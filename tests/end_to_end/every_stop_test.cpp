// SPDX-License-Identifier: MIT
// Every way a run can stop, and the runs that go on with a note: each case starts from the small
// board, changes it, and checks the run's console text, exit code and bulletins, then runs once
// more with the journal as its standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "end_to_end/board_fixture.h"
#include "support/host_files.h"

namespace end_to_end {
namespace {

using support::MakeHostConfig;
using support::MakeStatFile;

// Each case starts from the small board, changes it and runs with the parameters.
struct StopCase {
  // Names the case in gtest's messages and, through TestName, the test itself. Two names that
  // differ only in punctuation would become the same test name, which gtest refuses.
  const char* name;
  // A plain function pointer, so a lambda given here cannot capture anything. It is called twice
  // per test, on two separate boards, and has to leave both in the same state.
  void (*arrange)(Board&) = Nothing;
  // The command line most cases run with; a case sets its own only where the parameters are what
  // it tests. Designated initializers must follow the order of the fields, so a new field's place
  // here decides where the rows may name it.
  std::vector<std::string> parameters = {"KESTRA.CFG", "BULLET", "/S"};
  // The whole console text, compared exactly. The run folder is known only once a board exists, so
  // a path below it is written with $RUN and filled in by the test.
  std::string out;
  int exit_code = 0;
  // Compared as a list, so the order counts as well as the names: BULLET.E, BULLET.GRE, BULLET.N.
  // Left empty, it demands that the run leaves no bulletin at all.
  std::vector<std::string> bulletins = {};  // BULLET* in the run folder afterwards
  // Looked up only while going through bulletins, so a name listed here but not there would never
  // be checked.
  std::vector<std::string> kept_old = {};   // of those, the ones still holding kOldBulletin
  RunOptions options = {};
  // Null skips the check. The STATFILE cases use it to see that the fallback date 01/01/80 reached
  // the bulletin and not just the console.
  const char* bulletin_e_holds = nullptr;  // a text the new BULLET.E must contain
};

// The texts in out are joined in the order the run prints them, so each row also fixes how far the
// run came: a stop without kBanner happened before the banner, and one after kScan happened once
// the users had been scanned.
std::vector<StopCase> StopCases() {
  return {
      {.name = "no parameters", .parameters = {}, .out = kUsage, .exit_code = 2},
      {.name = "one parameter", .parameters = {"KESTRA.CFG"}, .out = kUsage, .exit_code = 2},
      {.name = "two parameters",
       .parameters = {"KESTRA.CFG", "BULLET"},
       .out = kUsage,
       .exit_code = 2},
      // The settings file is read before anything else, and a fault in it stops the run there.
      {.name = "settings file named but missing",
       .out = Framed("Cannot read settings file: nosuch.toml", "no such file: nosuch.toml"),
       .exit_code = 1,
       .options = {.environment = {"VELMORAN_SETTINGS=nosuch.toml"}}},
      {.name = "settings file with an unknown key",
       .arrange = [](Board& b) { b.Put("velmoran.toml", "colour = \"red\"\n"); },
       .out = Framed("Error in settings file velmoran.toml line 1 column 1: unknown key "
                     "\"colour\""),
       .exit_code = 1},
      // The web page's: a caller who asked to be left off the page is never published by a slip,
      // so a file of private names that cannot be read stops the run before anything is read.
      {.name = "web page's private names file missing",
       .arrange =
           [](Board& b) {
             // The settings are in order except that private.txt is never put on the board, so the
             // missing file alone stops the run.
             b.Put("velmoran.toml",
                   "[history]\npath = \"h.db\"\n[web]\nfolder = \"web\"\n"
                   "private_names = \"private.txt\"\n");
           },
       .out = Framed("Error reading private names file: private.txt", "no such file: private.txt"),
       .exit_code = 1},
      // Words for a language the board has no file for: a fault of the settings, named at its
      // place, found once the language files are, before anything else is read.
      {.name = "web page's words for a language without a language file",
       .arrange =
           [](Board& b) {
             b.Put("velmoran.toml",
                   "[history]\npath = \"h.db\"\n[web]\nfolder = \"web\"\n"
                   "[web.texts.N]\nlang = \"nb\"\n");
           },
       .out = Framed("Error in settings file velmoran.toml line 5 column 12: [web.texts.N] names "
                     "a language with no language file VELMORAN.N"),
       .exit_code = 1},
      {.name = "web page's index language without a language file",
       .arrange =
           [](Board& b) {
             // Here column 12 is the opening quote of the value, after the 8 letters of language
             // and the 3 characters of " = ". The message names VELMORAN.D although the setting
             // has a small d.
             b.Put("velmoran.toml",
                   "[history]\npath = \"h.db\"\n[web]\nfolder = \"web\"\nlanguage = \"d\"\n");
           },
       .out = Framed("Error in settings file velmoran.toml line 5 column 12: \"language\" names "
                     "a language with no language file VELMORAN.D"),
       .exit_code = 1},
      {.name = "settings list with the run's own bulletin name in other letters",
       .arrange =
           [](Board& b) {
             // The settings file is put down as Velmoran.Toml and still found, while the message
             // calls it velmoran.toml. Its bulletin differs from parameter 2, BULLET, only in the
             // case of its letters, which is enough to count as the same.
             b.Put("Velmoran.Toml", "[[lists]]\ncounter = \"uploads\"\nbulletin = \"bullet\"\n");
           },
       .out = Framed("Error in settings file velmoran.toml line 3 column 12: bulletin "
                     "\"bullet\" is the run's own, parameter 2"),
       .exit_code = 1},
      {.name = "settings list in a folder of another name for the same place",
       .arrange =
           [](Board& b) {
             b.Put("lists.toml",
                   "[[lists]]\ncounter = \"time\"\nbulletin = \"C:\\\\BBS\\\\TOP\"\n"
                   "[[lists]]\ncounter = \"uploads\"\nbulletin = \"drive-c/bbs/top\"\n");
           },
       .out = Framed("Error in settings file lists.toml line 6 column 12: bulletin "
                     "\"drive-c/bbs/top\" is list 1's too"),
       .exit_code = 1,
       .options = {.environment = {"VELMORAN_SETTINGS=lists.toml"}}},
      // Spelt alike, they are one name while their folder is missing too.
      {.name = "settings list with the run's own bulletin name in a missing folder",
       .arrange =
           [](Board& b) {
             // NODIR is never made, so the two names cannot be matched by looking on the disk;
             // NODIR/BULL and nodir/bull have to be matched as text, without regard to case. The
             // message quotes the spelling of the settings file.
             b.Put("velmoran.toml",
                   "[[lists]]\ncounter = \"uploads\"\nbulletin = \"NODIR/BULL\"\n");
           },
       .parameters = {"KESTRA.CFG", "nodir/bull", "/S"},
       .out = Framed("Error in settings file velmoran.toml line 3 column 12: bulletin "
                     "\"NODIR/BULL\" is the run's own, parameter 2"),
       .exit_code = 1},
      {.name = "settings lists of one bulletin name in a missing folder",
       .arrange =
           [](Board& b) {
             // The second name reads NoDir\Top once C++ and TOML have each taken their escapes
             // away. Against nodir/top it differs in case and in the kind of slash, and neither
             // may make it another bulletin.
             b.Put("velmoran.toml",
                   "[[lists]]\ncounter = \"time\"\nbulletin = \"nodir/top\"\n"
                   "[[lists]]\ncounter = \"uploads\"\nbulletin = \"NoDir\\\\Top\"\n");
           },
       .out = Framed("Error in settings file velmoran.toml line 6 column 12: bulletin "
                     "\"NoDir\\Top\" is list 1's too"),
       .exit_code = 1},
      {.name = "configuration missing, named as typed",
       .parameters = {"C:\\Bbs\\Kestra.cfg", "BULLET", "/S"},
       .out = Framed("KESTRA-Configuration file C:\\Bbs\\Kestra.cfg not found!",
                     "no such file: $RUN/drive-c/bbs/Kestra.cfg"),
       .exit_code = 1},
      {.name = "configuration on a drive without a mapping",
       .parameters = {"D:\\BBS\\KESTRA.CFG", "BULLET", "/S"},
       .out = Framed("KESTRA-Configuration file D:\\BBS\\KESTRA.CFG not found!",
                     "drive D: has no mapping: set VELMORAN_DRIVE_D"),
       .exit_code = 1},
      {.name = "configuration ends inside DataDirectory",
       .arrange =
           [](Board& b) {
             // One byte short of the next case: at 351 bytes DataDirectory is incomplete and the
             // file counts as corrupt, at 352 it is whole. Together the two cases pin the limit to
             // the byte.
             b.Put("KESTRA.CFG", MakeHostConfig(10, "C:\\BBS\\DATA\\").substr(0, 351));
           },
       .out = Framed("KESTRA-Configuration file KESTRA.CFG is corrupt!"),
       .exit_code = 1},
      {.name = "configuration ends right after DataDirectory",
       .arrange =
           [](Board& b) {
             // Nothing after byte 352 is needed, so the run goes through to its bulletins with no
             // note about the configuration.
             b.Put("KESTRA.CFG", MakeHostConfig(10, "C:\\BBS\\DATA\\").substr(0, 352));
           },
       .out = kBanner + kScan + kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"}},
      {.name = "older host: nothing more is read, not even STATFILE",
       .arrange =
           [](Board& b) {
             // With STATFILE gone too, a run that looked for it would print the note about the
             // reset date. Since out holds only the version message, the version must be checked
             // first.
             b.Put("KESTRA.CFG", MakeHostConfig(8, "C:\\BBS\\DATA\\"));
             b.Remove(Board::DataDir() / "statfile");
           },
       .out = Framed("Dravento v2.01 needs KESTRA v10.0 or better!"),
       .exit_code = 1},
      {.name = "STATFILE missing",
       .arrange = [](Board& b) { b.Remove(Board::DataDir() / "statfile"); },
       .out = ResetDateFallback(" not found! Therefore the date for",
                                "no such file: $RUN/drive-c/bbs/data/STATFILE") +
              kBanner + kScan + kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"},
       .bulletin_e_holds = "01/01/80"},
      // There, but not a file that can be read: corrupt, not missing.
      {.name = "STATFILE a folder",
       .arrange =
           [](Board& b) {
             // The file has to go first, since a folder cannot be made under a name already in
             // use.
             b.Remove(Board::DataDir() / "statfile");
             // The message shows the name as found on the disk, statfile, whereas the case with
             // the file missing shows the name that was looked for, STATFILE.
             fs::create_directory(b.run_dir() / Board::DataDir() / "statfile");
           },
       .out = ResetDateFallback(" is corrupt! Therefore the date for",
                                "is a folder: $RUN/drive-c/bbs/data/statfile") +
              kBanner + kScan + kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"},
       .bulletin_e_holds = "01/01/80"},
      {.name = "STATFILE of 3 bytes",
       .arrange =
           [](Board& b) {
             // The file can be read but is too short, so the note says corrupt as for a folder,
             // yet without a second line giving a reason from the system.
             b.Put(Board::DataDir() / "statfile", MakeStatFile(95, 7, 14).substr(0, 3));
           },
       .out = ResetDateFallback(" is corrupt! Therefore the date for") + kBanner + kScan +
              kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"},
       .bulletin_e_holds = "01/01/80"},
      {.name = "USERS.DAT missing",
       .arrange = [](Board& b) { b.Remove(Board::DataDir() / "users.dat"); },
       .out = kBanner + BusyUsers("no such file: $RUN/drive-c/bbs/data/USERS.DAT"),
       .exit_code = 1},
      {.name = "USERS.DAT held under the host's write lock",
       .arrange = [](Board& b) { b.HoldWriteLock(Board::DataDir() / "users.dat"); },
       .out = kBanner + BusyUsers("held by another process: $RUN/drive-c/bbs/data/users.dat"),
       .exit_code = 1},
      {.name = "exclusion file named but missing: VELMORAN.EXC instead",
       .parameters = {"KESTRA.CFG", "BULLET", "/S", "NOSUCH.EXC"},
       .out = kBanner + "Exclusion file NOSUCH.EXC not found: using VELMORAN.EXC\n\n" + kScan +
              kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"}},
      {.name = "exclusion file named but missing, and no VELMORAN.EXC",
       .arrange = [](Board& b) { b.Remove("VELMORAN.EXC"); },
       .parameters = {"KESTRA.CFG", "BULLET", "/S", "C:\\BBS\\NOSUCH.EXC"},
       .out = kBanner + "Exclusion file C:\\BBS\\NOSUCH.EXC not found: nobody is excluded\n\n" +
              kScan + kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"}},
      {.name = "VELMORAN.EXC a folder: nothing is read or written",
       .arrange =
           [](Board& b) {
             b.Remove("VELMORAN.EXC");
             fs::create_directory(b.run_dir() / "VELMORAN.EXC");
             // An old bulletin is put down so that the case can tell a run that wrote nothing from
             // one that replaced or removed it.
             b.Put("BULLET.E", kOldBulletin);
           },
       .out = Framed("Error reading exclusion file: VELMORAN.EXC", "is a folder: VELMORAN.EXC"),
       .exit_code = 1,
       .bulletins = {"BULLET.E"},
       .kept_old = {"BULLET.E"}},
      // A name that is there is a file the SysOp meant, even when it leads nowhere.
      {.name = "VELMORAN.EXC a link to nothing: nothing is read or written",
       .arrange =
           [](Board& b) {
             b.Remove("VELMORAN.EXC");
             // The link itself exists while its target does not. Without an entry of that name the
             // run would go on, as in the case where nobody is excluded; with the link it has to
             // stop.
             fs::create_symlink("nowhere", b.run_dir() / "VELMORAN.EXC");
             b.Put("BULLET.E", kOldBulletin);
           },
       .out = Framed("Error reading exclusion file: VELMORAN.EXC", "no such file: VELMORAN.EXC"),
       .exit_code = 1,
       .bulletins = {"BULLET.E"},
       .kept_old = {"BULLET.E"}},
      {.name = "exclusion file named as a link to nothing",
       .arrange = [](Board& b) { fs::create_symlink("nowhere", b.run_dir() / "hide.exc"); },
       .parameters = {"KESTRA.CFG", "BULLET", "/S", "hide.exc"},
       .out = Framed("Error reading exclusion file: hide.exc", "no such file: hide.exc"),
       .exit_code = 1},
      // A wildcard that matches a file counts as a file that exists; DOS does not open it.
      {.name = "exclusion file given as a wildcard",
       .parameters = {"KESTRA.CFG", "BULLET", "/S", "*.EXC"},
       .out = Framed("Error reading exclusion file: *.EXC", "no such file: *.EXC"),
       .exit_code = 1},
      {.name = "exclusion file held under a write lock",
       .arrange = [](Board& b) { b.HoldWriteLock("VELMORAN.EXC"); },
       .out = Framed("Error reading exclusion file: VELMORAN.EXC",
                     "held by another process: VELMORAN.EXC"),
       .exit_code = 1},
      {.name = "no language file",
       .arrange = [](Board& b) { b.Remove("VELMORAN.E"); },
       .out = kBanner + kScan + Framed("Cannot find language file(s): VELMORAN.? "),
       .exit_code = 1},
      // A folder is never a language file, whatever its name.
      {.name = "a folder VELMORAN.X beside VELMORAN.E",
       .arrange = [](Board& b) { fs::create_directory(b.run_dir() / "VELMORAN.X"); },
       .out = kBanner + kScan + kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"}},
      {.name = "an install folder velmoran beside VELMORAN.E",
       .arrange = [](Board& b) { fs::create_directory(b.run_dir() / "velmoran"); },
       .out = kBanner + kScan + kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"}},
      {.name = "only a folder velmoran",
       .arrange =
           [](Board& b) {
             b.Remove("VELMORAN.E");
             // The bare name velmoran, without an extension, matches VELMORAN.? too, as the note
             // about the copied program shows. A folder is passed over without such a note, so
             // only the closing message is expected.
             fs::create_directory(b.run_dir() / "velmoran");
           },
       .out = kBanner + kScan + Framed("Cannot find language file(s): VELMORAN.? "),
       .exit_code = 1},
      // A program is no text: it holds NUL bytes from its first bytes on.
      {.name = "a copy of the program named velmoran beside VELMORAN.E",
       .arrange = [](Board& b) { fs::copy_file(kVelmoran, b.run_dir() / "velmoran"); },
       .out = kBanner + kScan + kEnglishBulletins + "Not a language file: velmoran\n",
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"}},
      {.name = "only a copy of the program named velmoran",
       .arrange =
           [](Board& b) {
             b.Remove("VELMORAN.E");
             // Both texts are expected: the note for the file that was passed over, then the stop
             // because no language file is left.
             fs::copy_file(kVelmoran, b.run_dir() / "velmoran");
           },
       .out = kBanner + kScan + "Not a language file: velmoran\n" +
              Framed("Cannot find language file(s): VELMORAN.? "),
       .exit_code = 1},
      // Found as a name, but it cannot be read: the language's bulletins would be yesterday's.
      {.name = "VELMORAN.N a link to nothing",
       .arrange =
           [](Board& b) {
             // VELMORAN.E is handled before VELMORAN.N, so the English bulletins are made in full
             // and stay, although the run then ends with exit code 1.
             fs::create_symlink("nowhere", b.run_dir() / "VELMORAN.N");
             // The old BULLET.N must come through with its bytes unchanged: a language that cannot
             // be read leaves its bulletin alone, neither emptied nor removed.
             b.Put("BULLET.N", kOldBulletin);
           },
       .out = kBanner + kScan + kEnglishBulletins +
              Framed("Error reading file: VELMORAN.N", "no such file: VELMORAN.N"),
       .exit_code = 1,
       .bulletins = {"BULLET.E", "BULLET.GRE", "BULLET.N"},
       .kept_old = {"BULLET.N"}},
      {.name = "VELMORAN.N a loop of links",
       .arrange = [](Board& b) { fs::create_symlink("VELMORAN.N", b.run_dir() / "VELMORAN.N"); },
       .out = kBanner + kScan + kEnglishBulletins +
              Framed("Error reading file: VELMORAN.N",
                     "too many levels of symbolic links: VELMORAN.N"),
       .exit_code = 1,
       .bulletins = {"BULLET.E", "BULLET.GRE"}},
      {.name = "read-only ASCII bulletin",
       .arrange =
           [](Board& b) {
             b.Put("BULLET.E", kOldBulletin);
             // The mode is changed only after the old text is in place, as the file could not
             // normally be written afterwards. The ASCII bulletin comes first, so the stop also
             // means that no BULLET.GRE is begun, and the line announcing BULLET.E is not printed.
             fs::permissions(b.run_dir() / "BULLET.E", fs::perms(0444));
           },
       .out = kBanner + kScan +
              Framed("Cannot create ASCII-bulletin: BULLET.E", "read-only file: BULLET.E"),
       .exit_code = 1,
       .bulletins = {"BULLET.E"},
       .kept_old = {"BULLET.E"}},
      {.name = "read-only ANSI bulletin",
       .arrange =
           [](Board& b) {
             b.Put("BULLET.GRE", kOldBulletin);
             // By the time the ANSI bulletin is refused the ASCII one is finished, so BULLET.E is
             // expected new and only BULLET.GRE old.
             fs::permissions(b.run_dir() / "BULLET.GRE", fs::perms(0444));
           },
       .out = kBanner + kScan + MakingAscii("BULLET.E") +
              Framed("Cannot create ANSI-bulletin: BULLET.GRE", "read-only file: BULLET.GRE"),
       .exit_code = 1,
       .bulletins = {"BULLET.E", "BULLET.GRE"},
       .kept_old = {"BULLET.GRE"}},
      {.name = "ASCII bulletin larger than the file size limit",
       .arrange = [](Board& b) { b.Put("BULLET.E", kOldBulletin); },
       .out = kBanner + kScan + MakingAscii("BULLET.E") +
              Framed("Cannot write ASCII-bulletin: BULLET.E", "file too large: BULLET.E"),
       .exit_code = 1,
       .bulletins = {"BULLET.E"},
       .kept_old = {"BULLET.E"},
       .options = {.file_size_limit = 1000}},
  };
}

// A failing case names itself in gtest's message, not as the bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

// Each case is a test of its own, named after it, so that ctest runs them side by side (the
// cases with a lock wait out the run's retries).
class EveryStop : public ::testing::TestWithParam<StopCase> {};

// Runs the case twice, each time on a fresh board. The first run is checked for exit code, exact
// console text and the files left behind; the second writes to a journal and is checked for exit
// code and the text logged there.
TEST_P(EveryStop, HasItsMessageAndExitCode) {
  const StopCase& c = GetParam();
  Board board;
  PutSmallBoard(board);
  // Has to follow PutSmallBoard, since the changes remove or replace files that the small board
  // brings.
  c.arrange(board);
  const RunResult run = board.Run(c.parameters, c.options);
  EXPECT_EQ(run.exit_code, c.exit_code) << run;
  std::string expected_out = c.out;
  const std::string run_dir = board.run_dir().string();
  for (std::size_t at = expected_out.find("$RUN"); at != std::string::npos;
       at = expected_out.find("$RUN", at + run_dir.size())) {
    // The 4 is the length of $RUN. The search goes on behind the inserted path, not inside it:
    // with a run folder of /tmp/b, $RUN/drive-c becomes /tmp/b/drive-c and the next search starts
    // 6 characters further on. A run folder that itself held $RUN would otherwise keep the loop
    // going for ever.
    expected_out.replace(at, 4, run_dir);
  }
  EXPECT_EQ(run.out, expected_out);
  // An exact match, so a bulletin too many fails the case just as a missing one does.
  EXPECT_EQ(board.NamesStartingWith("BULLET"), c.bulletins);
  // Holds for stopped runs as well, including the one that hits the file size limit in the middle
  // of a bulletin: no file with this prefix may stay behind.
  EXPECT_EQ(board.NamesStartingWith(".velmoran-"), std::vector<std::string>{});
  for (const std::string& name : c.bulletins) {
    const std::string bytes = board.Get(name);
    if (std::find(c.kept_old.begin(), c.kept_old.end(), name) != c.kept_old.end()) {
      // Compared byte for byte, so even a partly overwritten old bulletin is noticed.
      EXPECT_EQ(bytes, kOldBulletin) << name;
    } else {
      // For a new bulletin only the size is compared, with the one expected for its name; its text
      // is not looked at here, apart from what bulletin_e_holds asks for.
      EXPECT_EQ(bytes.size(), BulletinSize(name)) << name;
    }
  }
  if (c.bulletin_e_holds != nullptr) {
    EXPECT_NE(board.Get("BULLET.E").find(c.bulletin_e_holds), std::string::npos);
  }

  // Once more on a board of its own, its standard output the journal.
  Board on_journal;
  // The first board cannot serve again: it now holds the bulletins of the first run, and arrange
  // would meet its own changes, such as a link or folder that already exists.
  PutSmallBoard(on_journal);
  c.arrange(on_journal);
  // Has to be made before the environment below is put together, because JOURNAL_STREAM identifies
  // the file by its device and inode.
  const LogFile journal(on_journal.root() / "journal", "");
  // A copy, because the case's parameters are const; it keeps the case's own options, such as
  // VELMORAN_SETTINGS or the file size limit, for the second run.
  RunOptions journal_options = c.options;
  // systemd sets JOURNAL_STREAM to the device and inode of the stream it connects to the journal,
  // and a program compares them with its own output to learn whether that goes there. An ordinary
  // file with matching numbers therefore stands in for the journal.
  journal_options.environment.push_back("JOURNAL_STREAM=" +
                                        DeviceAndInode(on_journal.root() / "journal"));
  journal_options.output_fd = journal.fd();
  const RunResult journal_run = on_journal.Run(c.parameters, journal_options);
  EXPECT_EQ(journal_run.exit_code, c.exit_code) << journal_run;
  // Starts again from c.out, where $RUN is still open, because this board has a run folder of its
  // own. The last argument tells whether the run was one that stopped, that is, had an exit code
  // other than 0.
  ExpectJournalCopy(InRunFolder(c.out, on_journal), journal.Read(), c.exit_code != 0);
}

// "USERS.DAT held under the host's write lock" becomes USERS_DAT_held_under_the_host_s_write_lock.
std::string TestName(const std::string& words) {
  // Test names may hold only letters, digits and underscores. Each stretch of other characters
  // becomes a single underscore, so "missing: VELMORAN.EXC instead" gives
  // missing_VELMORAN_EXC_instead; at the start it gives nothing, and one left at the end is taken
  // off again.
  std::string name;
  for (const char c : words) {
    // The cast is needed because isalnum is undefined for negative values other than EOF, which a
    // plain char can hold.
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

// gtest puts the prefix, the suite and the name from TestName together, as in
// EndToEnd/EveryStop.HasItsMessageAndExitCode/no_parameters, which is what a filter for a single
// case has to match.
INSTANTIATE_TEST_SUITE_P(EndToEnd, EveryStop, ::testing::ValuesIn(StopCases()),
                         [](const ::testing::TestParamInfo<StopCase>& row) {
                           return TestName(row.param.name);
                         });

}  // namespace
}  // namespace end_to_end
