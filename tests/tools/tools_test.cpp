// SPDX-License-Identifier: MIT
// Tests of the SysOp tools, run as the SysOp runs them: mkboard and velmoran-view are started
// as programs in temporary folders, and the files and output they leave are checked byte by byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The tools are started from the build folder, so they must be built before these tests run.
// Children run in temporary folders, so the path must be absolute.
const std::string kMkboard = std::string(VELMORAN_BINARY_DIR) + "/mkboard";
const std::string kViewer = std::string(VELMORAN_BINARY_DIR) + "/velmoran-view";
const std::string kVelmoran = std::string(VELMORAN_BINARY_DIR) + "/velmoran";
// The built board is shared by several tests. Each copies it into its own folder first and runs
// there, so that no run changes what the next one starts from.
const fs::path kSampleBoard = fs::path(VELMORAN_BINARY_DIR) / "sample-board";
const fs::path kBoard = fs::path(VELMORAN_SOURCE_DIR) / "examples" / "board";

// The columns in the order the rows below give them. The line end is left to the caller, since one
// test writes CR LF and others a bare LF.
const char* const kHeader =
    "name,CounterA,CounterAAtReset,CounterB,CounterBAtReset,CounterC,CounterCAtReset,"
    "RankedCount,RankedCountAtReset,OnlineMinutes,OnlineMinutesAtReset,NotRanked";

using support::ReadFile;
using support::SameBytes;
using support::WriteFile;
using TempDir = support::TempFolder;
using RunResult = support::ChildResult;

// The values are ints so that bytes above 127 can be written in decimal without a narrowing error,
// and zero bytes are kept, where a string literal would end at the first.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// Runs a tool with its working folder in `dir`, in this process's environment, capturing both
// output streams.
RunResult RunTool(const fs::path& dir, const std::string& program,
                  const std::vector<std::string>& args) {
  support::ChildCommand child;
  child.argv = {program};
  child.argv.insert(child.argv.end(), args.begin(), args.end());
  child.folder = dir.string();
  return support::RunChild(child);
}

// --- mkboard -----------------------------------------------------------------------------

// A user as the test expects to find it in USERS.DAT, name already in code page 865.
struct ExpectedUser {
  std::string name;
  // The order is that of the CSV columns, so an initialiser reads like its row. Ten fields share
  // one type, so swapping two would compile and shift the expected values unnoticed.
  std::int32_t a, a_reset, b, b_reset, c, c_reset, ranked, ranked_reset, minutes, minutes_reset;
  std::uint8_t not_ranked;
};

// Writes the value low byte first. It goes through an unsigned type so that the shifts work on the
// plain bit pattern: -12 is FFFFFFF4 and becomes F4 FF FF FF. The image must already reach offset
// + 4.
void PutI32(std::string& image, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i)
    image[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// Builds the expected file from zeros and sets just the known fields, so that a byte the tool
// writes anywhere else shows up as a difference.
std::string UsersImage(const std::vector<ExpectedUser>& users) {
  std::string image(users.size() * 1024, '\0');
  for (std::size_t r = 0; r < users.size(); ++r) {
    const ExpectedUser& u = users[r];
    const std::size_t base = r * 1024;
    // The length byte comes first and the name follows at offset 1. The first counter sits at 199,
    // which leaves the name 198 bytes; a longer one would be overwritten by the counters here.
    image[base] = static_cast<char>(u.name.size());
    // Replacing as many bytes as the name has keeps the image's size, and with it the offsets of
    // the later records.
    image.replace(base + 1, u.name.size(), u.name);
    PutI32(image, base + 199, u.a);
    PutI32(image, base + 203, u.a_reset);
    PutI32(image, base + 207, u.b);
    PutI32(image, base + 211, u.b_reset);
    PutI32(image, base + 215, u.c);
    PutI32(image, base + 219, u.c_reset);
    PutI32(image, base + 223, u.ranked);
    PutI32(image, base + 227, u.ranked_reset);
    // The offsets jump here: the counter before ends at 230, and bytes 231 to 238 are expected to
    // stay zero, as are 247 to 274 before the last field.
    PutI32(image, base + 239, u.minutes);
    PutI32(image, base + 243, u.minutes_reset);
    image[base + 275] = static_cast<char>(u.not_ranked);
  }
  return image;
}

TEST(Mkboard, WritesEveryFieldAtItsOffsetAndNothingElse) {
  TempDir dir;
  // The rows hold the awkward forms that must be accepted: both ends of the 32-bit range, a plus
  // sign, a quoted name with a comma and doubled quotes, and 255 as the largest byte.
  WriteFile(dir / "users.csv",
            std::string(kHeader) + "\r\n" +
                "Håkon Sysop,1,2,3,4,5,6,7,8,9,10,0\r\n"
                "Bjørn Ærø,-1,2147483647,-2147483648,0,+12,-12,65536,65535,600,-60,1\r\n"
                "\r\n"  // blank lines are skipped
                "\"Lee, \"\"Ann\"\"\",0,0,0,0,0,0,1,0,0,0,255\r\n");
  // The folder "out" is not there beforehand, so the run also shows that the tool makes the
  // folders above its output files.
  const RunResult run =
      RunTool(dir.path(), kMkboard,
              {"--config", "out/KESTRA.CFG", "--data-dir", "C:\\BBS\\DATA\\", "--host-version",
               "10", "--statfile", "out/STATFILE", "--reset-date", "1996-03-01", "--users",
               "out/USERS.DAT", "--csv", "users.csv"});
  // Ends the test at once, because after a failed run the file comparisons below would only bury
  // the tool's own message.
  ASSERT_EQ(run.exit_code, 0) << run;

  std::string config(19934, '\0');
  // The version word takes two bytes, low byte first; 10 leaves the high byte at offset 5 zero.
  config[4] = 10;
  // The data directory is a length byte at 339 with the text behind it: "C:\BBS\DATA\" has 12
  // characters, which fill 340 to 351.
  config[339] = 12;
  config.replace(340, 12, "C:\\BBS\\DATA\\");
  EXPECT_TRUE(SameBytes(ReadFile(dir / "out/KESTRA.CFG"), config));

  // The date is stored as year without its century, month and day, one byte each, so 1996-03-01
  // gives 96, 3, 1, with three zero bytes after it.
  EXPECT_TRUE(SameBytes(ReadFile(dir / "out/STATFILE"), Bytes({96, 3, 1, 0, 0, 0})));

  const std::string hakon = "H" + Bytes({134}) + "kon Sysop";
  const std::string bjorn = "Bj" + Bytes({155}) + "rn " + Bytes({146}) + "r" + Bytes({155});
  const std::string users = ReadFile(dir / "out/USERS.DAT");
  // The CSV is UTF-8 and the records are code page 865, so the names are expected one byte to a
  // letter: the second is 9 bytes long here but 12 in the CSV.
  EXPECT_TRUE(SameBytes(
      users, UsersImage({
                 {hakon, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0},
                 {bjorn, -1, 2147483647, INT32_MIN, 0, 12, -12, 65536, 65535, 600, -60, 1},
                 {"Lee, \"Ann\"", 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 255},
             })));
  // The same bytes spelled out for the Nordic letters and one negative counter.
  EXPECT_EQ(users.substr(1024, 10), Bytes({9, 'B', 'j', 155, 'r', 'n', ' ', 146, 'r', 155}));
  // The second record starts at 1024 and its first counter at 199 within it. This check goes past
  // PutI32, so a mistake in that helper cannot hide one in the tool.
  EXPECT_EQ(users.substr(1024 + 199, 4), Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(Mkboard, OutFolderMapsTheDriveAndSettingsGiveTheValues) {
  TempDir dir;
  WriteFile(dir / "users.csv", std::string(kHeader) + "\nSysOp,0,0,0,0,0,0,0,0,0,0,0\n");
  WriteFile(
      dir / "board.ini",
      "# sample\nDataDirectory = D:\\Host\\Data\\\nVersionWord = 8\nResetDate = 2024-07-05\n");
  const RunResult run = RunTool(
      dir.path(), kMkboard, {"--settings", "board.ini", "--csv", "users.csv", "--out", "board"});
  ASSERT_EQ(run.exit_code, 0) << run;
  const std::string config = ReadFile(dir / "board/KESTRA.CFG");
  ASSERT_EQ(config.size(), 19934u);
  // Both bytes are checked, so that a version written as a single byte over other data would show.
  EXPECT_EQ(config.substr(4, 2), Bytes({8, 0}));
  // Fifteen bytes are the length 13, the 13 characters of the directory and one zero after them.
  // The literal is split because a D directly behind \x0D would be read as one more hex digit.
  EXPECT_EQ(config.substr(339, 15), std::string("\x0D"
                                                "D:\\Host\\Data\\") +
                                        Bytes({0}));
  // 2024 is stored as 24, the last two digits; counting years from 1900 would give 124.
  EXPECT_EQ(ReadFile(dir / "board/D/Host/Data/STATFILE"), Bytes({24, 7, 5, 0, 0, 0}));
  EXPECT_EQ(ReadFile(dir / "board/D/Host/Data/USERS.DAT").size(), 1024u);
}

TEST(Mkboard, BadInputNamesFileAndLineAndWritesNothing) {
  struct Case {
    const char* label;
    std::string csv;
    std::string where;      // expected "file:line:" in the message
    std::string complaint;  // a word the message must hold
  };
  const std::string sysop = "SysOp,0,0,0,0,0,0,0,0,0,0,0\n";
  const std::string header = std::string(kHeader) + "\n";
  const Case cases[] = {
      {"letters in a number", header + sysop + "Ann Lee,1,2,12x,4,5,6,7,8,9,10,0\n",
       "users.csv:3:", "CounterB \"12x\""},
      {"number beyond 32 bits", header + sysop + "Ann Lee,1,2,3,4,5,6,2147483648,8,9,10,0\n",
       "users.csv:3:", "RankedCount"},
      {"empty number", header + sysop + "Ann Lee,1,2,3,4,5,6,7,8,9,,0\n",
       "users.csv:3:", "OnlineMinutesAtReset"},
      {"NotRanked above a byte", header + sysop + "Ann Lee,1,2,3,4,5,6,7,8,9,10,256\n",
       "users.csv:3:", "NotRanked"},
      {"a column missing", header + sysop + "Ann Lee,1,2,3,4,5,6,7,8,9,10\n",
       "users.csv:3:", "11 columns"},
      {"a column too many", header + "\n" + sysop + "Ann Lee,1,2,3,4,5,6,7,8,9,10,0,0\n",
       "users.csv:4:", "13 columns"},
      {"CJK name", header + sysop + "\xE6\xBC\xA2\xE5\xAD\x97,1,2,3,4,5,6,7,8,9,10,0\n",
       "users.csv:3:", "U+6F22"},
      {"emoji name", header + sysop + "Ann \xF0\x9F\x98\x80,1,2,3,4,5,6,7,8,9,10,0\n",
       "users.csv:3:", "U+1F600"},
      {"broken UTF-8", header + sysop + "Ann \xC3,1,2,3,4,5,6,7,8,9,10,0\n",
       "users.csv:3:", "UTF-8"},
      {"name past CounterA", header + sysop + std::string(199, 'x') + ",1,2,3,4,5,6,7,8,9,10,0\n",
       "users.csv:3:", "198"},
      {"unknown column", "name,Counter,CounterAAtReset\n", "users.csv:1:", "\"Counter\""},
      {"no users", header, "users.csv:1:", "SysOp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    WriteFile(dir / "users.csv", c.csv);
    fs::create_directories(dir / "old");
    // A USERS.DAT that already exists is named as an output besides the new board folder, so the
    // test sees both that nothing new is made and that nothing old is overwritten.
    WriteFile(dir / "old/USERS.DAT", "the host's own file");
    const RunResult run =
        RunTool(dir.path(), kMkboard,
                {"--data-dir", "C:\\BBS\\DATA\\", "--reset-date", "1996-03-01", "--csv",
                 "users.csv", "--out", "board", "--users", "old/USERS.DAT"});
    EXPECT_NE(run.exit_code, 0) << run;
    EXPECT_NE(run.err.find(c.where), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.complaint), std::string::npos) << run.err;
    // Even the output folder must be missing, which means that the whole CSV has to be checked
    // before the first folder is made.
    EXPECT_FALSE(fs::exists(dir / "board"));
    EXPECT_EQ(ReadFile(dir / "old/USERS.DAT"), "the host's own file");
    // One entry in the folder, the old file itself, shows that no half-written temporary was left
    // beside it. A default-made directory iterator is the end of the range.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "old"), fs::directory_iterator()), 1);
  }
}

TEST(Mkboard, BadOptionValuesAreRefused) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
  };
  // Each case would write S or K if its bad value were let through, apart from the unknown option,
  // which names no output. 1995 is no leap year, and 65536 is the first number that needs a
  // seventeenth bit.
  const Case cases[] = {
      {"impossible date", {"--statfile", "S", "--reset-date", "1995-02-29"}},
      {"year the host cannot tell", {"--statfile", "S", "--reset-date", "1977-12-31"}},
      {"version beyond 16 bits",
       {"--config", "K", "--data-dir", "C:\\", "--host-version", "65536"}},
      {"config without data directory", {"--config", "K"}},
      {"unknown option", {"--user", "U"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const RunResult run = RunTool(dir.path(), kMkboard, c.args);
    EXPECT_NE(run.exit_code, 0) << run;
    EXPECT_FALSE(run.err.empty());
    // One check covers the table: a case names at most one of the two files, and the other is
    // missing anyway.
    EXPECT_FALSE(fs::exists(dir / "S") || fs::exists(dir / "K"));
  }
}

// --- velmoran-view -----------------------------------------------------------------------

const std::string kEsc = "\x1b";

// A miniature ANSI bulletin in code page 865: clear, title colours, a box with every box byte
// the bulletins use, a shaded footer and a reset.
std::string AnsiFixture() {
  // Several tests search the output for pieces of this text, such as the red "Ab" and the title's
  // colours, so a change here has to be carried into their expected strings. The frame's colour
  // runs on over a line end, which decides where the spans of the HTML page break.
  return kEsc + "[2J" + kEsc + "[1;36;45m T" + Bytes({155}) + "p <10>\r\n" + kEsc + "[0;37m" +
         Bytes({201, 205, 203, 205, 187}) + "\r\n" + Bytes({186}) + kEsc + "[1;31m" + "Ab" + kEsc +
         "[0;37m" + Bytes({186, 204, 206, 185, 200, 202, 188}) + "\r\n" + kEsc + "[1;36m" +
         Bytes({177, 177}) + " * " + Bytes({177}) + kEsc + "[0m\r\n";
}

TEST(View, ConvertsTheCodePageAndKeepsTheColourSequences) {
  TempDir dir;
  WriteFile(dir / "BULLET.GRE", AnsiFixture());
  // The output is captured and so is no terminal; without the option the viewer would leave the
  // colours out.
  const RunResult run = RunTool(dir.path(), kViewer, {"--color=always", "BULLET.GRE"});
  ASSERT_EQ(run.exit_code, 0) << run;
  // CR LF becomes a bare LF and each box byte its Unicode character, while the escape sequences
  // pass unchanged. The clear-screen sequence stays too, as a single file is shown.
  const std::string expected = kEsc + "[2J" + kEsc + "[1;36;45m Tøp <10>\n" + kEsc + "[0;37m" +
                               "╔═╦═╗\n║" + kEsc + "[1;31mAb" + kEsc + "[0;37m" + "║╠╬╣╚╩╝\n" +
                               kEsc + "[1;36m▒▒ * ▒" + kEsc + "[0m\n";
  EXPECT_TRUE(SameBytes(run.out, expected));
}

TEST(View, HtmlPageShowsColoursAsCssAndBoxesAsUnicode) {
  TempDir dir;
  WriteFile(dir / "BULLET.GRE", AnsiFixture());
  const RunResult run = RunTool(dir.path(), kViewer, {"--html", "BULLET.GRE"});
  ASSERT_EQ(run.exit_code, 0) << run;
  const std::string& page = run.out;
  // Searching backwards from position 0 can match at the very start alone, which makes this a
  // "starts with" check.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(page.find(kEsc), std::string::npos) << "no escape byte may reach the page";
  // A class number is the last digit of the colour code, plus 8 under bold: 1;36 gives f14, 1;31
  // gives f9, 0;37 gives f7, and background 45 gives b5. A reset brings back b0. Line ends fall
  // inside a span when the colour changes after them, as in the title and the frame.
  for (const char* part : {
           "<meta charset=\"utf-8\">",
           "<pre>",
           "</pre>",
           "background: #000000",
           "monospace",
           ".f14 { color: #55ffff; }",                         // bright cyan: 36 under bold
           ".b5 { background: #aa00aa; }",                     // magenta background: 45
           "<span class=\"f14 b5\"> Tøp &lt;10&gt;\n</span>",  // the title line
           "<span class=\"f7 b0\">╔═╦═╗\n║</span>",            // frame: reset, then 37
           "<span class=\"f9 b0\">Ab</span>",                  // bright red
           "║╠╬╣╚╩╝",
           "<span class=\"f14 b0\">▒▒ * ▒</span>",
       }) {
    EXPECT_NE(page.find(part), std::string::npos) << "missing: " << part;
  }
}

TEST(View, MissingFileIsReportedWithExitCodeOne) {
  TempDir dir;
  const RunResult run = RunTool(dir.path(), kViewer, {"NOWHERE.GRE"});
  EXPECT_EQ(run.exit_code, 1) << run;
  EXPECT_NE(run.err.find("NOWHERE.GRE"), std::string::npos) << run.err;
  // The complaint belongs on standard error alone, so that a redirected output does not take it
  // for bulletin text.
  EXPECT_TRUE(run.out.empty());
}

TEST(View, AFileThatCannotBeReadIsNamedAndTheOthersAreStillShown) {
  struct Case {
    const char* label;
    std::string path;
    std::string reason;
  };
  // A vector and not an array, because the case of missing permissions is added at run time.
  std::vector<Case> cases = {
      {"a folder", "FOLDER", "velmoran-view: FOLDER: cannot be read (is a folder)\n"},
      {"missing", "NOWHERE.E", "velmoran-view: NOWHERE.E: cannot be read (no such file)\n"},
      // Opens, but its first read fails: memory at address 0 is never mapped.
      {"a read that fails", "/proc/self/mem",
       "velmoran-view: /proc/self/mem: cannot be read (input/output error)\n"},
  };
  // The superuser reads whatever the permissions say.
  if (geteuid() != 0) {
    cases.push_back({"unreadable", "SECRET.E",
                     "velmoran-view: SECRET.E: cannot be read (permission denied)\n"});
  }
  for (const Case& c : cases) {
    for (const bool html : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (html ? ", --html" : ""));
      // All the files are made afresh for each case and each mode, so the cases differ just in the
      // path they put on the command line.
      TempDir dir;
      WriteFile(dir / "A.E", "first\r\n");
      WriteFile(dir / "B.E", "second\r\n");
      fs::create_directory(dir / "FOLDER");
      WriteFile(dir / "SECRET.E", "secret\r\n");
      fs::permissions(dir / "SECRET.E", fs::perms::none);
      // The bad path stands between two good ones: the first shows that earlier output survives
      // the failure, the second that the viewer goes on after it.
      std::vector<std::string> args = {"A.E", c.path, "B.E"};
      if (html) args.insert(args.begin(), "--html");
      const RunResult run = RunTool(dir.path(), kViewer, args);
      EXPECT_EQ(run.exit_code, 1) << run;
      // The whole of standard error is compared, so a second complaint about the same file, or one
      // about a good file, fails the case.
      EXPECT_EQ(run.err, c.reason);
      if (html) {
        EXPECT_NE(run.out.find("<h2 class=\"name\">A.E</h2>"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("<h2 class=\"name\">B.E</h2>"), std::string::npos) << run.out;
      } else {
        // The file that could not be read gets no heading and no blank line of its own; the two
        // others follow each other as if it had not been named.
        EXPECT_EQ(run.out, "==> A.E <==\nfirst\n\n==> B.E <==\nsecond\n");
      }
    }
  }
}

TEST(View, HtmlNamesEachBlockOnlyWhenThePageHoldsSeveral) {
  TempDir dir;
  WriteFile(dir / "BULLET.GRE", AnsiFixture());
  // The ampersand in the name tests the escaping of headings: the page must say a&amp;b.E.
  WriteFile(dir / "a&b.E", "plain\r\n");
  const RunResult one = RunTool(dir.path(), kViewer, {"--html", "BULLET.GRE"});
  ASSERT_EQ(one.exit_code, 0) << one;
  // With one file there is no heading at all, so the page is just the bulletin.
  EXPECT_EQ(one.out.find("<h2"), std::string::npos);
  const RunResult two = RunTool(dir.path(), kViewer, {"--html", "BULLET.GRE", "a&b.E"});
  ASSERT_EQ(two.exit_code, 0) << two;
  const std::size_t first = two.out.find("<h2 class=\"name\">BULLET.GRE</h2>\n<pre>");
  const std::size_t second = two.out.find("<h2 class=\"name\">a&amp;b.E</h2>\n<pre>");
  EXPECT_NE(first, std::string::npos) << two.out;
  EXPECT_NE(second, std::string::npos) << two.out;
  EXPECT_LT(first, second);
}

// The viewer's output through a pseudo-terminal (script(1)), as a SysOp's terminal gets it.
RunResult RunViewerOnATerminal(const fs::path& dir, const std::vector<std::string>& args,
                               const std::vector<std::string>& extra_environment) {
  std::string command = kViewer;
  // script hands the command to a shell as one string, hence the quotes. An argument must not hold
  // a single quote itself, and the program's path, which goes unquoted, must hold no space.
  for (const std::string& arg : args) command += " '" + arg + "'";
  support::ChildCommand child;
  // --return passes on the viewer's exit code in place of script's own, --quiet leaves out the
  // start and end messages, and the typescript goes to /dev/null so that no file is left in the
  // folder.
  child.argv = {"/usr/bin/script", "--quiet", "--return", "--command", command, "/dev/null"};
  // The environment is set explicitly and the case's variables are added at the end, so what a
  // case says about NO_COLOR does not depend on them being set outside.
  child.environment = support::ProgramEnvironment();
  child.environment->insert(child.environment->end(), extra_environment.begin(),
                            extra_environment.end());
  child.folder = dir.string();
  // A limit in seconds, so that a viewer stuck on the terminal becomes a failed test and not a
  // hanging run.
  child.hang_seconds = 30;
  return support::RunChild(child);
}

TEST(View, ColoursOnlyOnATerminalWithoutNoColorUnlessAskedFor) {
  struct Case {
    const char* label;
    bool terminal;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    bool colour;
  };
  // Three rules meet here: a terminal turns colours on, a NO_COLOR that is not empty turns them
  // off, and --color=always or never overrides both. The last case has all against colour but the
  // option, and the option wins.
  const Case cases[] = {
      {"a terminal", true, {}, {}, true},
      {"a file", false, {}, {}, false},
      {"a file, --color=auto", false, {"--color=auto"}, {}, false},
      {"a file, --color=always", false, {"--color=always"}, {}, true},
      {"a file, --color", false, {"--color"}, {}, true},
      {"a terminal, --color=never", true, {"--color=never"}, {}, false},
      {"a terminal, NO_COLOR", true, {}, {"NO_COLOR=1"}, false},
      {"a terminal, NO_COLOR empty", true, {}, {"NO_COLOR="}, true},
      {"a file, NO_COLOR, --color=always", false, {"--color=always"}, {"NO_COLOR=1"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    WriteFile(dir / "BULLET.GRE", AnsiFixture());
    std::vector<std::string> args = c.args;
    args.push_back("BULLET.GRE");
    RunResult run;
    if (c.terminal) {
      run = RunViewerOnATerminal(dir.path(), args, c.environment);
    } else {
      // Not RunTool, which passes on this process's own environment; here the case has to decide
      // which variables the viewer sees.
      support::ChildCommand child;
      child.argv = {kViewer};
      child.argv.insert(child.argv.end(), args.begin(), args.end());
      child.environment = support::ProgramEnvironment();
      child.environment->insert(child.environment->end(), c.environment.begin(),
                                c.environment.end());
      child.folder = dir.path();
      run = support::RunChild(child);
    }
    ASSERT_EQ(run.exit_code, 0) << run;
    EXPECT_NE(run.out.find("Tøp <10>"), std::string::npos) << run.out;
    // The checks look for pieces within one line, because a terminal may turn each LF into CR LF
    // and a comparison of the whole output would then fail. The red in front of "Ab" serves as the
    // sign that colours were kept.
    EXPECT_EQ(run.out.find(kEsc + "[1;31mAb") != std::string::npos, c.colour) << run.out;
    if (!c.colour) {
      EXPECT_EQ(run.out.find(kEsc), std::string::npos) << "no escape byte at all";
    }
  }
}

TEST(View, SeveralFilesAreEachNamedAndNoneClearsTheScreen) {
  TempDir dir;
  WriteFile(dir / "BULLET.GRE", AnsiFixture());
  WriteFile(dir / "BULLET.E", "plain\r\n");
  const RunResult run = RunTool(dir.path(), kViewer, {"--color=always", "BULLET.E", "BULLET.GRE"});
  ASSERT_EQ(run.exit_code, 0) << run;
  // The second heading is followed at once by the title's colours, where the fixture has a
  // clear-screen sequence first. Kept, that sequence would wipe the file shown before it.
  EXPECT_EQ(
      run.out.rfind("==> BULLET.E <==\nplain\n\n==> BULLET.GRE <==\n" + kEsc + "[1;36;45m", 0), 0u)
      << run.out;
  EXPECT_EQ(run.out.find(kEsc + "[2J"), std::string::npos);
}

// --- --help and --version ----------------------------------------------------------------

TEST(Tools, VersionAloneAndTheHostVersionOptionOfMkboard) {
  struct Case {
    const char* label;
    std::string program;
    std::vector<std::string> args;
    int exit_code;
    std::string out;  // exact, or empty when only the exit code and a text in err count
    std::string err_holds;
  };
  const std::string version = VELMORAN_VERSION;
  // The exit codes divide the table: 0 for a request that was met, 2 for a command line that was
  // refused. Refused cases leave the output out, since only the code and a piece of the message
  // are compared for them.
  const Case cases[] = {
      {"mkboard --version", kMkboard, {"--version"}, 0, "mkboard " + version + "\n", ""},
      {"velmoran-view --version", kViewer, {"--version"}, 0, "velmoran-view " + version + "\n", ""},
      {"velmoran --version",
       kVelmoran,
       {"--version"},
       0,
       "velmoran " + version +
           "\nDravento v2.01, Copyright (C) 2026 the Velmoran developers, Linux edition\n",
       ""},
      {"velmoran --help",
       kVelmoran,
       {"--help"},
       0,
       ReadFile(support::SnapshotPath("velmoran_help.txt")),
       ""},
      {"velmoran --help with more", kVelmoran, {"--help", "B"}, 2, "", ""},
      {"mkboard --help", kMkboard, {"--help"}, 0, "", ""},
      {"velmoran-view --help", kViewer, {"--help"}, 0, "", ""},
      {"the host's version under its old name",
       kMkboard,
       {"--config", "K", "--data-dir", "C:\\", "--version", "10"},
       2,
       "",
       "--version is now --host-version"},
      {"--version among files", kViewer, {"--version", "BULLET.E"}, 2, "", "unknown option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const RunResult run = RunTool(dir.path(), c.program, c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << run;
    if (c.exit_code == 0) {
      EXPECT_TRUE(run.err.empty()) << run.err;
      if (c.out.empty()) {
        // A successful case without exact text is a help text. It must start with its usage line
        // and mention --version, and its wording is otherwise free to change.
        EXPECT_EQ(run.out.rfind("Usage: ", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
      } else {
        EXPECT_EQ(run.out, c.out);
      }
    } else {
      EXPECT_NE(run.err.find(c.err_holds), std::string::npos) << run.err;
    }
    // The refused --version 10 comes with a complete set of --config options, so a tool that took
    // it for the host's version would have written K.
    EXPECT_FALSE(fs::exists(dir / "K"));
  }
  // The new name writes the VersionWord.
  TempDir dir;
  const RunResult run =
      RunTool(dir.path(), kMkboard, {"--config", "K", "--data-dir", "C:\\", "--host-version", "8"});
  ASSERT_EQ(run.exit_code, 0) << run;
  // Two bytes from offset 4, low byte first, as in the tests of mkboard above.
  EXPECT_EQ(ReadFile(dir / "K").substr(4, 2), Bytes({8, 0}));
}

// The two tools' command-line convention: a usage error is one line on standard error that
// starts with the program's name, then a pointer to --help, and exit code 2; help goes to
// standard output and fits 80 columns.
TEST(Tools, UsageErrorsGoToStandardErrorWithTheProgramsName) {
  struct Case {
    const char* label;
    std::string program;
    std::vector<std::string> args;
  };
  // The cases cover a command line with nothing to do, an unknown option, an option cut off before
  // its value, and a value outside the known set; all end the same way.
  const Case cases[] = {
      {"mkboard without options", kMkboard, {}},
      {"mkboard, an unknown option", kMkboard, {"--colour"}},
      {"mkboard, an option without its value", kMkboard, {"--csv"}},
      {"velmoran-view without a file", kViewer, {}},
      {"velmoran-view, only options", kViewer, {"--html"}},
      {"velmoran-view, an unknown option", kViewer, {"-x", "BULLET.E"}},
      {"velmoran-view, a colour it does not know", kViewer, {"--color=sometimes", "BULLET.E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const RunResult run = RunTool(dir.path(), c.program, c.args);
    EXPECT_EQ(run.exit_code, 2) << run;
    EXPECT_TRUE(run.out.empty()) << run.out;
    // The expected name is the file name without its folder: a tool that printed the path it was
    // started by would fail, since these tests start it by its full path.
    const std::string name = fs::path(c.program).filename().string();
    EXPECT_EQ(run.err.rfind(name + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("(see " + name + " --help)\n"), std::string::npos) << run.err;
  }
}

TEST(Tools, HelpFitsEightyColumns) {
  for (const std::string& program : {kMkboard, kViewer, kVelmoran}) {
    for (const std::string option : {"--help", "-h"}) {
      if (program == kVelmoran && option == "-h") continue;  // its own command line is fixed
      SCOPED_TRACE(program + " " + option);
      TempDir dir;
      const RunResult run = RunTool(dir.path(), program, {option});
      ASSERT_EQ(run.exit_code, 0) << run;
      EXPECT_TRUE(run.err.empty()) << run.err;
      std::size_t start = 0;
      // Walks the text line by line: each round measures from start to the next LF and then moves
      // start one past it.
      while (start < run.out.size()) {
        const std::size_t end = run.out.find('\n', start);
        // When no LF is left, end is npos and the length becomes a huge number; substr then cuts
        // it to the rest of the text, so a last line without a line end is measured too.
        const std::string line = run.out.substr(start, end - start);
        EXPECT_LE(line.size(), 80u) << line;  // the help texts are ASCII
        // Without this stop, npos + 1 would wrap to 0, and the loop would begin again at the first
        // line for ever.
        if (end == std::string::npos) break;
        start = end + 1;
      }
    }
  }
}

// --- the sample board --------------------------------------------------------------------

// The lines of a DOS text file; a line end other than CR LF is a failure.
std::vector<std::string> DosLinesOf(const std::string& bytes) {
  std::vector<std::string> lines = support::SplitCrLf(bytes);
  // These are EXPECT checks because an ASSERT cannot be used in a function that returns a value.
  // The caller gets the lines even after a failure and needs its own check of how many there are.
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a lone CR or LF: " << line;
    EXPECT_NE(line, "<no line end>");
  }
  return lines;
}

TEST(SampleBoard, LanguageFilesHoldTenCaptionsThatFitBothBulletins) {
  // The fewest characters either bulletin shows of each line.
  const std::size_t widths[10] = {34, 25, 19, 14, 27, 25, 20, 25, 25, 48};
  for (const char* name : {"VELMORAN.E", "VELMORAN.N"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> lines = DosLinesOf(ReadFile(kBoard / name));
    // Must end the test on a mismatch: the loop below reads lines[0] to lines[9] without looking
    // at the size.
    ASSERT_EQ(lines.size(), 10u);
    for (std::size_t k = 0; k < 10; ++k) {
      EXPECT_FALSE(lines[k].empty()) << "L" << k + 1;
      // Code page 865 has one byte to a character, so the size in bytes is the width on the
      // screen. The message counts captions from 1, the index from 0.
      EXPECT_LE(lines[k].size(), widths[k]) << "L" << k + 1 << " is cut: " << lines[k];
    }
  }
  const std::string norwegian = ReadFile(kBoard / "VELMORAN.N");
  // Also shows that the file is stored in code page 865: as UTF-8, ø would be C3 B8, and byte 155
  // would not come from it.
  for (int letter : {145, 155, 134}) {  // æ ø å
    EXPECT_NE(norwegian.find(static_cast<char>(letter)), std::string::npos) << letter;
  }
  EXPECT_EQ(DosLinesOf(ReadFile(kBoard / "VELMORAN.EXC")).size(), 1u);
}

TEST(SampleBoard, UsersBecomeFortyRecordsWithTheSysOpFirst) {
  TempDir dir;
  // The tool runs in the temporary folder, so the two inputs are given by their path in the source
  // tree, while the relative "board" lands in the temporary folder.
  const RunResult run = RunTool(dir.path(), kMkboard,
                                {"--settings", (kBoard / "board.ini").string(), "--csv",
                                 (kBoard / "users.csv").string(), "--out", "board"});
  ASSERT_EQ(run.exit_code, 0) << run;
  const std::string users = ReadFile(dir / "board/C/BBS/DATA/USERS.DAT");
  // Forty records of 1024 bytes, the SysOp's among them, so the CSV holds 39 other users; adding
  // one there means changing this number.
  ASSERT_EQ(users.size(), 40u * 1024u);
  const std::string sysop = "Kjell " + Bytes({143}) + "smund Lie";  // Å
  // The record opens with the length byte and then the name. The char is added to a std::string,
  // which puts it in front as a byte and not as a number.
  EXPECT_EQ(users.substr(0, 1 + sysop.size()), static_cast<char>(sysop.size()) + sysop);
  EXPECT_EQ(ReadFile(dir / "board/C/BBS/DATA/STATFILE"), Bytes({96, 3, 1, 0, 0, 0}));
}

// --- the figures as JSON -----------------------------------------------------------------

// velmoran on a copy of the built sample board, the clock stopped where the golden file has it.
RunResult RunOnSampleBoard(const fs::path& board, const std::vector<std::string>& environment) {
  // Changes nothing on the board by itself, but the run writes its bulletins into the folder
  // given, so callers pass a copy.
  support::ChildCommand child;
  child.argv = {kVelmoran, "KESTRA.CFG", "BULLET", "/S"};
  // The tests compare files byte by byte, between two runs and with snapshots, which works only
  // when the time is the same in each run.
  child.fixed_clock = support::FixedClock{"2026-12-21 23:59:07"};
  child.environment = support::ProgramEnvironment();
  // Points drive C: at the folder C of this same copy, so that the data directory named in the
  // configuration record leads to the copy's own files.
  child.environment->push_back("VELMORAN_DRIVE_C=" + (board / "C").string());
  // The caller's variables go in last, after the program's usual environment and the drive.
  child.environment->insert(child.environment->end(), environment.begin(), environment.end());
  child.folder = board.string();
  return support::RunChild(child);
}

TEST(Figures, TheSampleBoardsRunWritesItsFiguresAsJson) {
  // Where the clock cannot be stopped the test is skipped with the reason, as its output could not
  // match the golden file.
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const fs::path board = dir / "board";
  fs::copy(kSampleBoard, board, fs::copy_options::recursive);
  // An older file is there already, so the comparison below also shows that the run replaces it
  // whole and does not add to it.
  WriteFile(board / "figures.json", "yesterday's figures");

  const RunResult run = RunOnSampleBoard(board, {"VELMORAN_JSON=figures.json"});
  ASSERT_EQ(run.exit_code, 0) << run;
  // The two lines are searched as one text, which pins the order: the figures come directly after
  // the last bulletin.
  EXPECT_NE(run.out.find("Making ANSI -bulletin : BULLET.GRN\nMaking JSON-figures   : "
                         "figures.json\n"),
            std::string::npos)
      << run.out;
  const std::string json = ReadFile(board / "figures.json");
  EXPECT_TRUE(support::MatchesSnapshot("sample_board_figures.json", json));
  // The documentation's example is this file, word for word.
  const std::string doc = ReadFile(fs::path(VELMORAN_SOURCE_DIR) / "docs" / "figures-json.md");
  // The snapshot can be rewritten by an update run, but the documentation cannot, so a change to
  // the figures has to be copied into its JSON block by hand. The fences are part of the search,
  // so the block may hold nothing else.
  EXPECT_NE(doc.find("```json\n" + json + "```\n"), std::string::npos)
      << "docs/figures-json.md must show the sample board's figures as they are written";
  // Looks at what the run left in the board's folder itself; folders below it are not searched.
  for (const fs::directory_entry& entry : fs::directory_iterator(board)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".velmoran-", 0), std::string::npos)
        << "a temporary was left: " << entry.path();
  }
}

// The sample board with its settings file: every list's bulletins after each language's own,
// these the same bytes as without it, and the figures with every list and the schema version.
TEST(SampleBoard, ItsSettingsFileTurnsOnEveryListAndLeavesTheRunsOwnBulletinsAsTheyAre) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const fs::path without = dir / "without";
  fs::copy(kSampleBoard, without, fs::copy_options::recursive);
  // The run without the settings file gives the bytes to compare with. It has a copy of its own,
  // since a second run in the same folder would overwrite its bulletins.
  const RunResult clean = RunOnSampleBoard(without, {});
  ASSERT_EQ(clean.exit_code, 0) << clean;
  const fs::path board = dir / "board";
  fs::copy(kSampleBoard, board, fs::copy_options::recursive);
  // The file gets the name velmoran.toml in the folder the program runs in, and no argument or
  // variable mentions it, so the program has to find it there by itself.
  fs::copy_file(fs::path(VELMORAN_SOURCE_DIR) / "tests" / "support" / "every_list.toml",
                board / "velmoran.toml");

  const RunResult run = RunOnSampleBoard(board, {"VELMORAN_JSON=figures.json"});
  ASSERT_EQ(run.exit_code, 0) << run;
  // The order counts: the expected console text below is built from it, and the run must announce
  // the lists in the same order.
  const std::vector<std::string> lists = {"TOPMSG", "TOPUP", "TOPDOWN", "TOPTIME", "TOPCALLS"};
  std::string making;
  // For each language come its own two bulletins and then two for each of the five lists, which
  // makes 12 lines for E, 12 for N, and 24 in all.
  for (const std::string letter : {"E", "N"}) {
    making += "Making ASCII-bulletin : BULLET." + letter + "\n";
    making += "Making ANSI -bulletin : BULLET.GR" + letter + "\n";
    EXPECT_EQ(ReadFile(board / ("BULLET." + letter)), ReadFile(without / ("BULLET." + letter)));
    EXPECT_EQ(ReadFile(board / ("BULLET.GR" + letter)), ReadFile(without / ("BULLET.GR" + letter)));
    for (const std::string& list : lists) {
      making += "Making ASCII-bulletin : " + list + "." + letter + "\n";
      making += "Making ANSI -bulletin : " + list + ".GR" + letter + "\n";
    }
  }
  // The search is for one unbroken block, so an extra bulletin, a missing one or a changed order
  // anywhere in the 24 lines fails it, as does anything between the last list and the figures.
  EXPECT_NE(run.out.find(making + "Making JSON-figures   : figures.json\n"), std::string::npos)
      << run.out;
  // Two of the five lists are kept as snapshots, in both languages and both forms. The others are
  // checked through the console text and the figures.
  for (const std::string name : {"TOPUP.E", "TOPUP.GRE", "TOPUP.N", "TOPUP.GRN", "TOPTIME.E",
                                 "TOPTIME.GRE", "TOPTIME.N", "TOPTIME.GRN"}) {
    // The ending is added to the bulletin's own name: TOPUP.GRE is compared with
    // sample_board_TOPUP.GRE.ans and TOPUP.E with sample_board_TOPUP.E.txt.
    const std::string extension = name.find(".GR") != std::string::npos ? ".ans" : ".txt";
    EXPECT_TRUE(
        support::MatchesSnapshot("sample_board_" + name + extension, ReadFile(board / name)));
  }
  EXPECT_TRUE(support::MatchesSnapshot("sample_board_lists_figures.json",
                                       ReadFile(board / "figures.json")));
}

TEST(Figures, NoFigureFileWithoutTheVariableNorAfterAFailedRun) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  {
    SCOPED_TRACE("without the variable");
    TempDir dir;
    const fs::path board = dir / "board";
    fs::copy(kSampleBoard, board, fs::copy_options::recursive);
    // The variable is there without a value, which has to count the same as not asking for
    // figures.
    const RunResult run = RunOnSampleBoard(board, {"VELMORAN_JSON="});
    ASSERT_EQ(run.exit_code, 0) << run;
    EXPECT_EQ(run.out.find("JSON"), std::string::npos) << run.out;
    // The last bulletin's line must end the output, so the step for the figures may not print even
    // a blank line.
    EXPECT_TRUE(run.out.ends_with("Making ANSI -bulletin : BULLET.GRN\n")) << run.out;
  }
  {
    SCOPED_TRACE("a run that fails");
    TempDir dir;
    const fs::path board = dir / "board";
    fs::copy(kSampleBoard, board, fs::copy_options::recursive);
    fs::remove(board / "VELMORAN.N");
    // A link to a missing target shows up when the folder is listed but cannot be opened, not even
    // by the superuser, so the failure does not depend on who runs the tests.
    fs::create_symlink("nowhere", board / "VELMORAN.X");  // a language file that cannot be read
    WriteFile(board / "figures.json", "yesterday's figures");
    const RunResult run = RunOnSampleBoard(board, {"VELMORAN_JSON=figures.json"});
    EXPECT_EQ(run.exit_code, 1) << run;
    // A failed run keeps the older figures whole, so a reader of the file never finds it emptied
    // or half written by such a run.
    EXPECT_EQ(ReadFile(board / "figures.json"), "yesterday's figures");
  }
}

TEST(Figures, AFigureFileThatCannotBeMadeSaysWhyAndEndsWithExitCode1) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* label;
    std::string path;
    std::string end;  // the last lines on the console
  } const cases[] = {
      {"its folder is missing", "nofolder/figures.json",
       "Making ANSI -bulletin : BULLET.GRN\n\nCannot create JSON-figures: nofolder/figures.json\n"
       "  (path not found: nofolder)\n\n"},
      {"a folder of that name", "webroot",
       "Making ANSI -bulletin : BULLET.GRN\n\nCannot create JSON-figures: webroot\n"
       "  (is a folder: webroot)\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const fs::path board = dir / "board";
    fs::copy(kSampleBoard, board, fs::copy_options::recursive);
    // Made for both cases, though just the second one names it; in the first it is an unrelated
    // folder.
    fs::create_directory(board / "webroot");
    const RunResult run = RunOnSampleBoard(board, {"VELMORAN_JSON=" + c.path});
    EXPECT_EQ(run.exit_code, 1) << run;
    EXPECT_TRUE(run.out.ends_with(c.end)) << run.out;
    // The bulletins were written before the figures were tried.
    EXPECT_EQ(fs::file_size(board / "BULLET.GRN"), 2195u);
  }
}

}  // namespace
