// SPDX-License-Identifier: MIT
// Reading the exclusion file: which file is read, and which lines it gives.
#include "input/exclusion_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dosenv/dos.h"
#include "support/fake_platform.h"
#include "support/run_step.h"

namespace input {
namespace {

using support::FakePlatform;

constexpr const char* kDefault = "VELMORAN.EXC";

struct ExclusionFixture {
  FakePlatform fake;
  dosenv::Dos dos{fake.services};

  // A file that both opens and is found by a directory search.
  void AddFile(const std::string& name, const std::string& content) {
    fake.files.files[name] = content;
  }
  std::vector<std::string> Read(std::optional<std::string_view> parameter4 = std::nullopt) {
    std::vector<std::string> lines;
    reading = ReadExclusionFile(dos, parameter4,
                                [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
  }
  // The exit code when the reading ends the run.
  std::optional<int> ReadEnds(std::optional<std::string_view> parameter4) {
    return support::ExitCodeOf(fake.console, [&] { Read(parameter4); });
  }
  std::string Note(std::optional<std::string_view> parameter4) {
    support::RecordingConsole console;
    WriteExclusionFileNotes(console, parameter4, reading);
    return console.output;
  }

  ExclusionFileReading reading;
};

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
    if (c.parameter4_exists) fixture.AddFile(std::string(*c.parameter4), "a\r\nb\r\n");
    if (c.default_exists) fixture.AddFile(kDefault, "c\r\n");
    EXPECT_EQ(fixture.Read(c.parameter4), c.lines);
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
    void (*arrange)(FakeFileSystem&);
    std::string output;
  };
  const Case cases[] = {
      {"VELMORAN.EXC held through every attempt", std::nullopt,
       [](FakeFileSystem& files) { files.busy_attempts[kDefault] = 11; },
       "\nError reading exclusion file: VELMORAN.EXC\n"
       "  (held by another process: VELMORAN.EXC)\n\n"},
      {"VELMORAN.EXC refused", std::nullopt,
       [](FakeFileSystem& files) {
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
         files.read_errors_after["HIDE.LST"] = 0;
       },
       "\nError reading exclusion file: HIDE.LST\n  (input/output error: HIDE.LST)\n\n"},
      // A wildcard that matches counts as an existing file, which DOS then will not open.
      {"a wildcard parameter 4 that matches", "*.LST",
       [](FakeFileSystem& files) { files.files["HIDE.LST"] = "a\r\n"; },
       "\nError reading exclusion file: *.LST\n  (no such file: *.LST)\n\n"},
      {"the search for parameter 4 fails", "HIDE.LST",
       [](FakeFileSystem& files) {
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

TEST(ExclusionFileTest, AHeldFileIsWaitedForLikeEveryOtherOpen) {
  ExclusionFixture fixture;
  fixture.AddFile(kDefault, "a\r\n");
  fixture.fake.files.busy_attempts[kDefault] = 10;
  EXPECT_EQ(fixture.Read(), std::vector<std::string>{"a"});
  EXPECT_EQ(fixture.fake.files.AttemptsOn(kDefault), 11);
  EXPECT_EQ(fixture.fake.clock.elapsed_ms, 100U);
}

TEST(ExclusionFileTest, EveryLineAsWritten) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
  };
  const std::string long_line(300, 'x');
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
      // A line ends at CR, at CR LF and at LF alone, as editors on either system save it.
      {"LF alone", "a\nb\n", {"a", "b"}},
      {"CR alone", "a\rb\r", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"an empty line between LFs", "a\n\nb", {"a", "", "b"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"LF alone, last line without one", "a\nlast", {"a", "last"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExclusionFixture fixture;
    fixture.AddFile(kDefault, c.content);
    EXPECT_EQ(fixture.Read(), c.lines);
  }
}

// The host's names are code page 865; a SysOp on Linux saves the file in UTF-8. Each line is
// told apart by itself: UTF-8 with a letter beyond ASCII is converted, all else stays as it is.
TEST(ExclusionFileTest, Utf8LinesBecomeCodePage865AndCodePage865LinesStayAsTheyAre) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;  // as handed on, in code page 865
    std::string notes;               // after the banner
  };
  const std::string bjorn_865 = "Bj\x9Brn \x8Fs";  // Bjørn Ås
  const std::string bjorn_utf8 = "Bjørn Ås";
  const std::string maria_865 = "Maria Kristiansen-\x9Dverb\x9B";  // Maria Kristiansen-Øverbø
  const std::string maria_utf8 = "Maria Kristiansen-Øverbø";
  const Case cases[] = {
      {"code page 865, CR LF", bjorn_865 + "\r\n" + maria_865 + "\r\n", {bjorn_865, maria_865}, ""},
      // Box-drawing and Greek bytes lead, letters follow: still no UTF-8.
      {"code page 865 of every national letter",
       "\x91\x92\x86\x8F\x9B\x9D\x84\x8E\x94\x99\x81\x9A\x82\x90\xE1\r\n",
       {"\x91\x92\x86\x8F\x9B\x9D\x84\x8E\x94\x99\x81\x9A\x82\x90\xE1"},
       ""},
      {"UTF-8, LF as a Linux editor saves it",
       bjorn_utf8 + "\n" + maria_utf8 + "\n",
       {bjorn_865, maria_865},
       ""},
      {"UTF-8, CR LF", bjorn_utf8 + "\r\n" + maria_utf8, {bjorn_865, maria_865}, ""},
      {"UTF-8 with a byte-order mark",
       "\xEF\xBB\xBF" + bjorn_utf8 + "\n" + maria_utf8 + "\n",
       {bjorn_865, maria_865},
       ""},
      {"a byte-order mark before an ASCII line",
       "\xEF\xBB\xBF"
       "Ann Lee\n",
       {"Ann Lee"},
       ""},
      {"a byte-order mark alone", "\xEF\xBB\xBF", {""}, ""},
      {"mixed: one line of each",
       bjorn_865 + "\r\n" + maria_utf8 + "\r\n",
       {bjorn_865, maria_865},
       ""},
      {"ASCII lines are the same in both", "Ann Lee\nCato Berg\n", {"Ann Lee", "Cato Berg"}, ""},
      // A byte-order mark is only a mark at the start of the file; later it is a character that
      // code page 865 cannot show (U+FEFF).
      {"a byte-order mark in a later line",
       "Ann Lee\n\xEF\xBB\xBFx\n",
       {"Ann Lee"},
       "Exclusion file line 2: ?x cannot be a user name\n\n"},
      // ∩ (U+2229) and ═ (U+2550) are in the code page too: the line reads as it is meant.
      {"UTF-8 of code page 865's signs",
       "\xE2\x88\xA9\xE2\x95\x90 \xC2\xA4\n",
       {"\xEF\xCD \xAF"},
       ""},
      {"UTF-8 with a letter code page 865 cannot show",
       "Ann Lee\n\xC5\x81ukasz Nowak\n" + bjorn_utf8 +
           "\nZo\xC3\xAB \xE2\x82\xAC\xF0\x9F\x98\x80\n",
       {"Ann Lee", bjorn_865},
       "Exclusion file line 2: ?ukasz Nowak cannot be a user name\n"
       "Exclusion file line 4: Zo\x89 ?? cannot be a user name\n\n"},
      {"after the note of a missing parameter 4, one empty line for both",
       "\xC5\x81\n",
       {},
       "Exclusion file HIDE.LST not found: using VELMORAN.EXC\n"
       "Exclusion file line 1: ? cannot be a user name\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExclusionFixture fixture;
    fixture.AddFile(kDefault, c.content);
    const bool with_parameter4 = std::string_view(c.what).starts_with("after the note");
    const std::optional<std::string_view> parameter4 =
        with_parameter4 ? std::optional<std::string_view>("HIDE.LST") : std::nullopt;
    EXPECT_EQ(fixture.Read(parameter4), c.lines);
    EXPECT_EQ(fixture.fake.console.output, "");  // the reading itself says nothing
    EXPECT_EQ(fixture.Note(parameter4), c.notes);
  }
}

// A line is cut at 255 bytes, which may fall inside a character of a UTF-8 line; only its
// first 30 characters count, and they must come out right. The first line's cut counts from
// after a byte-order mark, and falls where a later line's does.
TEST(ExclusionFileTest, AUtf8LineCutInsideACharacterIsStillUtf8) {
  const auto of_bytes = [](std::string utf8, std::size_t bytes) {
    while (utf8.size() < bytes) utf8 += "ø";
    return utf8;
  };
  struct Line {
    const char* what;
    std::string utf8;
    std::string name;  // in code page 865
  };
  const Line lines[] = {
      // Cut inside the last ø; after a mark counted in, 252 bytes would be whole.
      {"the cut inside a character", of_bytes("Bjørn", 256), "Bj\x9Brn" + std::string(124, '\x9B')},
      // Cut after a whole ø; 252 bytes would end inside one.
      {"the cut between characters", of_bytes("Bjørn ", 257),
       "Bj\x9Brn " + std::string(124, '\x9B')},
  };
  const std::string mark = "\xEF\xBB\xBF";
  for (const Line& line : lines) {
    SCOPED_TRACE(line.what);
    ASSERT_GT(line.utf8.size(), 255U);
    const std::pair<const char*, std::string> places[] = {
        {"first", line.utf8 + "\r\nAnn Lee\r\n"},
        {"first, after a byte-order mark", mark + line.utf8 + "\nAnn Lee\n"},
        {"second", "Ann Lee\r\n" + line.utf8 + "\r\n"},
    };
    for (const auto& [place, content] : places) {
      SCOPED_TRACE(place);
      ExclusionFixture fixture;
      fixture.AddFile(kDefault, content);
      std::vector<std::string> names = fixture.Read();
      ASSERT_EQ(names.size(), 2U);
      std::erase(names, "Ann Lee");
      EXPECT_EQ(names, std::vector<std::string>{line.name});
      EXPECT_EQ(fixture.Note(std::nullopt), "");
    }
  }
}

// A link whose target is missing is found by a directory search, but opens as "no such file":
// the SysOp meant a file there, and the names in it must not be published.
TEST(ExclusionFileTest, ALinkToNothingEndsTheRun) {
  struct Case {
    const char* what;
    std::optional<std::string_view> parameter4;
    std::string name;
  };
  const Case cases[] = {
      {"VELMORAN.EXC", std::nullopt, kDefault},
      {"parameter 4", "HIDE.LST", "HIDE.LST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExclusionFixture fixture;
    fixture.AddFile(c.name, "");
    fixture.fake.files.attributes[c.name] = platform::kAttrSystem;
    fixture.fake.files.open_errors[c.name] = support::SystemError(ENOENT, "/bbs/" + c.name);
    if (c.parameter4) fixture.AddFile(kDefault, "x\r\n");  // never fallen back on
    EXPECT_EQ(fixture.ReadEnds(c.parameter4), 1);
    EXPECT_EQ(fixture.fake.console.output, "\nError reading exclusion file: " + c.name +
                                               "\n  (no such file: /bbs/" + c.name + ")\n\n");
  }
}

TEST(ExclusionFileTest, AMissingVelmoranExcThatASearchCannotConfirmEndsTheRun) {
  ExclusionFixture fixture;
  fixture.fake.files.find_errors[kDefault] =
      support::SystemError(EIO, ".", platform::DosError::kReadFault);
  EXPECT_EQ(fixture.ReadEnds(std::nullopt), 1);
  EXPECT_EQ(fixture.fake.console.output,
            "\nError reading exclusion file: VELMORAN.EXC\n  (input/output error: .)\n\n");
}

TEST(ExclusionFileTest, EveryLineOfALongFileCounts) {
  std::string content;
  for (int i = 1; i <= 5000; ++i) content += "user " + std::to_string(i) + "\r\n";
  ExclusionFixture fixture;
  fixture.AddFile(kDefault, content);
  const std::vector<std::string> lines = fixture.Read();
  ASSERT_EQ(lines.size(), 5000U);
  EXPECT_EQ(lines.front(), "user 1");
  EXPECT_EQ(lines.back(), "user 5000");
}

}  // namespace
}  // namespace input
