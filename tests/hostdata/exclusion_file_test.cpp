// Reading the exclusion file: which file is read, and which lines it gives.
#include "hostdata/exclusion_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "dosenv/dos.h"
#include "support/fake_platform.h"
#include "support/run_step.h"

namespace hostdata {
namespace {

using support::FakePlatform;

// The default file has no directory in front of its name. The same constant is the key for the
// fake file system and the name expected in the results.
constexpr const char* kDefault = "VELMORAN.EXC";

// Each case builds its own fixture, so attempts, clock and console output start afresh. Read must
// run before Note, because it stores the choice that Note reports on. Members are built in the
// order declared, so fake has to stay above dos, which is given fake.services.
struct ExclusionFixture {
  FakePlatform fake;
  dosenv::Dos dos{fake.services};

  // A file that both opens and is found by a directory search.
  void AddFile(const std::string& name, const std::string& content) {
    fake.files.files[name] = content;
  }
  std::vector<std::string> Read(std::optional<std::string_view> parameter4 = std::nullopt) {
    std::vector<std::string> lines;
    // Every view is copied into a string of its own, so the collected lines do not depend on how
    // long the reader keeps its buffer.
    choice = ReadExclusionFile(dos, parameter4,
                               [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
  }
  // The exit code when the reading ends the run.
  std::optional<int> ReadEnds(std::optional<std::string_view> parameter4) {
    return support::ExitCodeOf([&] { Read(parameter4); });
  }
  std::string Note(std::optional<std::string_view> parameter4) {
    // The note goes to a console of its own, which keeps it apart from fake.console, where the
    // tests check that the reading itself prints nothing.
    support::RecordingConsole console;
    WriteExclusionFileNote(console, parameter4, choice);
    return console.output;
  }

  ExclusionFileChoice choice;
};

// The two files hold different lines, "a" and "b" against "c", so the lines alone already tell
// which file was read. With neither file there, the default is still tried once, and its absence
// gives no lines instead of an error.
TEST(ExclusionFileTest, ChoosesTheFileAndOpensItOnce) {
  struct Case {
    const char* what;
    std::optional<std::string_view> parameter4;
    bool parameter4_exists;
    bool default_exists;
    std::string opened;  // the one file an open is attempted on
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"parameter 4 names an existing file",
       "C:\\BBS\\HIDE.LST",
       true,
       true,
       "C:\\BBS\\HIDE.LST",
       {"a", "b"}},
      {"parameter 4 missing: the default file", "C:\\BBS\\HIDE.LST", false, true, kDefault, {"c"}},
      {"no parameter 4: the default file", std::nullopt, false, true, kDefault, {"c"}},
      {"no file at all: no line", std::nullopt, false, false, kDefault, {}},
      {"parameter 4 missing, no default: no line", "C:\\BBS\\HIDE.LST", false, false, kDefault, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExclusionFixture fixture;
    // Dereferencing parameter4 is valid only because each row that sets parameter4_exists also
    // gives a name. A new row has to keep to that.
    if (c.parameter4_exists) fixture.AddFile(std::string(*c.parameter4), "a\r\nb\r\n");
    if (c.default_exists) fixture.AddFile(kDefault, "c\r\n");
    EXPECT_EQ(fixture.Read(c.parameter4), c.lines);
    // A single attempt shows that a missing parameter 4 is ruled out by the directory search and
    // not by a failed open, which would have left a second entry here.
    ASSERT_EQ(fixture.fake.files.attempts.size(), 1U);
    EXPECT_EQ(fixture.fake.files.attempts[0].path, c.opened);
    EXPECT_EQ(fixture.fake.files.attempts[0].open_mode, platform::kReadDenyNone);
    EXPECT_EQ(fixture.fake.console.output, "");
  }
}

TEST(ExclusionFileTest, AParameter4ThatNamesNoFileIsSaidAfterTheBanner) {
  struct Case {
    const char* what;
    std::optional<std::string_view> parameter4;
    bool parameter4_exists;
    bool default_exists;
    std::string note;
  };
  const Case cases[] = {
      {"found: nothing to say", "HIDE.LST", true, true, ""},
      {"no parameter 4: nothing to say", std::nullopt, false, false, ""},
      {"missing, VELMORAN.EXC read", "c:\\bbs\\Hide.lst", false, true,
       "Exclusion file c:\\bbs\\Hide.lst not found: using VELMORAN.EXC\n\n"},
      {"missing, no VELMORAN.EXC either", "HIDE.LST", false, false,
       "Exclusion file HIDE.LST not found: nobody is excluded\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExclusionFixture fixture;
    if (c.parameter4_exists) fixture.AddFile(std::string(*c.parameter4), "a\r\n");
    if (c.default_exists) fixture.AddFile(kDefault, "c\r\n");
    fixture.Read(c.parameter4);
    EXPECT_EQ(fixture.fake.console.output, "");  // the reading itself says nothing
    // Note gets the same parameter4 as Read did. The name appears in the message exactly as given,
    // so "c:\bbs\Hide.lst" keeps its mixed case.
    EXPECT_EQ(fixture.Note(c.parameter4), c.note);
  }
}

// A file that is there but cannot be opened or read would let the names it holds be published:
// the run stops before anything is written, and says which file and why.
TEST(ExclusionFileTest, AFileThatIsThereButFailsEndsTheRun) {
  using support::FakeFileSystem;
  using support::SystemError;
  struct Case {
    const char* what;
    std::optional<std::string_view> parameter4;
    // A plain function pointer accepts only lambdas without captures. The rows can still use
    // kDefault, since it is a constant at namespace scope.
    void (*arrange)(FakeFileSystem&);
    std::string output;
  };
  // In the first row 11 busy attempts use up every try. With 10, the eleventh open would succeed,
  // as the test of a held file below shows.
  const Case cases[] = {
      {"VELMORAN.EXC held through every attempt", std::nullopt,
       [](FakeFileSystem& files) { files.busy_attempts[kDefault] = 11; },
       "\nError reading exclusion file: VELMORAN.EXC\n"
       "  (held by another process: VELMORAN.EXC)\n\n"},
      {"VELMORAN.EXC refused", std::nullopt,
       [](FakeFileSystem& files) {
         // The error carries a path that differs from the DOS name, which shows where each part of
         // the message comes from: the first line names the file as the program knows it, the
         // bracketed line takes its path from the error.
         files.open_errors[kDefault] =
             SystemError(EACCES, "/bbs/VELMORAN.EXC", platform::DosError::kAccessDenied);
       },
       "\nError reading exclusion file: VELMORAN.EXC\n"
       "  (permission denied: /bbs/VELMORAN.EXC)\n\n"},
      {"VELMORAN.EXC fails in mid-file", std::nullopt,
       [](FakeFileSystem& files) { files.read_errors_after[kDefault] = 1; },
       "\nError reading exclusion file: VELMORAN.EXC\n"
       "  (input/output error: VELMORAN.EXC)\n\n"},
      {"parameter 4 fails in its first read", "HIDE.LST",
       [](FakeFileSystem& files) {
         files.files["HIDE.LST"] = "a\r\n";
         // The value is the number of reads that succeed first, so 0 fails the very first read,
         // while the 1 in the row above lets one through.
         files.read_errors_after["HIDE.LST"] = 0;
       },
       "\nError reading exclusion file: HIDE.LST\n  (input/output error: HIDE.LST)\n\n"},
      // A wildcard that matches counts as an existing file, which DOS then will not open.
      {"a wildcard parameter 4 that matches", "*.LST",
       [](FakeFileSystem& files) { files.files["HIDE.LST"] = "a\r\n"; },
       "\nError reading exclusion file: *.LST\n  (no such file: *.LST)\n\n"},
      {"the search for parameter 4 fails", "HIDE.LST",
       [](FakeFileSystem& files) {
         // A search that fails is not the same as a search that finds nothing. Taking it for "not
         // found" would fall back on VELMORAN.EXC and lose the names in HIDE.LST.
         files.find_errors["HIDE.LST"] = SystemError(EIO, ".", platform::DosError::kReadFault);
       },
       "\nError reading exclusion file: HIDE.LST\n  (input/output error: .)\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExclusionFixture fixture;
    // VELMORAN.EXC is there: a failure never falls back on it.
    fixture.AddFile(kDefault, "x\r\ny\r\nz\r\n");
    c.arrange(fixture.fake.files);
    EXPECT_EQ(fixture.ReadEnds(c.parameter4), 1);
    EXPECT_EQ(fixture.fake.console.output, c.output);
  }
}

// Ten busy attempts are followed by a successful eleventh, the last one allowed. The ten waits
// between them add up to 100 ms on the fake clock, so 10 ms each.
TEST(ExclusionFileTest, AHeldFileIsWaitedForLikeEveryOtherOpen) {
  ExclusionFixture fixture;
  fixture.AddFile(kDefault, "a\r\n");
  fixture.fake.files.busy_attempts[kDefault] = 10;
  EXPECT_EQ(fixture.Read(), std::vector<std::string>{"a"});
  EXPECT_EQ(fixture.fake.files.AttemptsOn(kDefault), 11);
  EXPECT_EQ(fixture.fake.clock.elapsed_ms, 100U);
}

// An empty file gives one empty line, whereas a missing file gives none, so code that takes the
// lines has to cope with an empty name.
TEST(ExclusionFileTest, EveryLineAsWritten) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
  };
  const std::string long_line(300, 'x');
  // Ctrl-Z ends the text, so "abc" after it is never seen. Its literal is split in two because
  // "\x1Aabc" would be read as one long hex escape. In the last row 255 of the 300 characters are
  // kept and the other 45 are dropped, not passed on as a line of their own.
  const Case cases[] = {
      {"letter case and blanks stay", "john smith\r\nAnn Lee \r\n", {"john smith", "Ann Lee "}},
      {"last line without a line end", "a\r\nlast", {"a", "last"}},
      {"CR LF at the end gives no extra line", "a\r\nb\r\n", {"a", "b"}},
      {"an empty file gives one empty line", "", {""}},
      {"Ctrl-Z first gives one empty line",
       "\x1A"
       "abc\r\n",
       {""}},
      {"an empty line inside", "x\r\n\r\ny", {"x", "", "y"}},
      {"a line keeps 255 characters", long_line + "\r\nz", {long_line.substr(0, 255), "z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExclusionFixture fixture;
    fixture.AddFile(kDefault, c.content);
    EXPECT_EQ(fixture.Read(), c.lines);
  }
}

TEST(ExclusionFileTest, EveryLineOfALongFileCounts) {
  std::string content;
  // The content comes to 53,893 bytes, so a limit on the number of lines or on the size read would
  // show in the count or in the last name.
  for (int i = 1; i <= 5000; ++i) content += "user " + std::to_string(i) + "\r\n";
  ExclusionFixture fixture;
  fixture.AddFile(kDefault, content);
  const std::vector<std::string> lines = fixture.Read();
  ASSERT_EQ(lines.size(), 5000U);
  EXPECT_EQ(lines.front(), "user 1");
  EXPECT_EQ(lines.back(), "user 5000");
}

}  // namespace
}  // namespace hostdata
