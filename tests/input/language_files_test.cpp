// SPDX-License-Identifier: MIT
// Finding and reading the language files: what is found, and every way it can fail.
#include "input/language_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "dosenv/dos.h"
#include "support/fake_platform.h"
#include "support/run_step.h"

namespace input {
namespace {

using support::ExitCodeOf;
using support::FakePlatform;
using support::SystemError;

TEST(LanguageFilesTest, FindsEveryLanguageInNameOrder) {
  FakePlatform fake;
  fake.files.files["velmoran.n"] = "";
  fake.files.files["VELMORAN.E"] = "";
  fake.files.files["VELMORAN.EXC"] = "";
  dosenv::Dos dos{fake.services};
  const std::vector<LanguageFile> found = FindLanguageFiles(dos);
  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(found[0].letter.view(), "E");
  EXPECT_EQ(found[0].file_name, "VELMORAN.E");
  EXPECT_EQ(found[1].letter.view(), "N");
  EXPECT_EQ(found[1].file_name, "velmoran.n");
}

// A folder that bears the name (an install folder, say) is no language file; a link to nothing
// is an entry all the same, and its reading says why it cannot be read.
TEST(LanguageFilesTest, FoldersAreLeftOutAndLinksToNothingAreFound) {
  FakePlatform fake;
  fake.files.files["VELMORAN.E"] = "";
  fake.files.files["VELMORAN.X"] = "";
  fake.files.attributes["VELMORAN.X"] = platform::kAttrDirectory;
  fake.files.files["velmoran"] = "";
  fake.files.attributes["velmoran"] = platform::kAttrDirectory | platform::kAttrHidden;
  fake.files.files["VELMORAN.N"] = "";
  fake.files.attributes["VELMORAN.N"] = platform::kAttrSystem;
  dosenv::Dos dos{fake.services};
  const std::vector<LanguageFile> found = FindLanguageFiles(dos);
  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(found[0].file_name, "VELMORAN.E");
  EXPECT_EQ(found[1].file_name, "VELMORAN.N");
}

TEST(LanguageFilesTest, OnlyFoldersIsNoLanguageFile) {
  FakePlatform fake;
  fake.files.files["velmoran"] = "";
  fake.files.attributes["velmoran"] = platform::kAttrDirectory;
  dosenv::Dos dos{fake.services};
  EXPECT_EQ(ExitCodeOf(fake.console, [&] { FindLanguageFiles(dos); }), 1);
  EXPECT_EQ(fake.console.output, "\nCannot find language file(s): VELMORAN.? \n\n");
}

// Text never holds a NUL byte; a program or a picture holds one within its first bytes.
TEST(LanguageFilesTest, AFileWithANulByteInItsFirst4KiBIsNoLanguageFile) {
  struct Case {
    const char* what;
    std::string content;
    bool language;
  };
  const std::string text_line = std::string(78, 'x') + "\r\n";
  std::string four_kib;
  while (four_kib.size() < 4096) four_kib += text_line;
  four_kib.resize(4096);
  const Case cases[] = {
      {"a program",
       std::string("\x7F"
                   "ELF\x02\x01\x01\0\0",
                   9) +
           four_kib,
       false},
      {"a NUL as the first byte", std::string(1, '\0'), false},
      {"a NUL as the 4096th byte", four_kib.substr(0, 4095) + std::string(1, '\0'), false},
      {"a NUL after a Ctrl-Z", std::string("Title\r\n\x1A\0", 9), false},
      {"a NUL as the 4097th byte", four_kib + std::string(1, '\0'), true},
      {"text", "Title\r\nSince\r\n", true},
      {"an empty file", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fake;
    fake.files.files["velmoran"] = c.content;
    dosenv::Dos dos{fake.services};
    const std::optional<model::LanguageTexts> texts =
        ReadLanguageTexts(dos, textutil::Text<1>(""), "velmoran");
    EXPECT_EQ(texts.has_value(), c.language);
    EXPECT_EQ(fake.console.output, c.language ? "" : "Not a language file: velmoran\n");
  }
}

// "No more files" is the only answer that means there is no language file; a search that fails
// may have missed some, and a language left out would keep its old bulletins.
TEST(LanguageFilesTest, ASearchThatFailsIsNotASearchThatFoundNothing) {
  struct Case {
    const char* what;
    std::optional<platform::FileError> find_error;
    std::string output;
  };
  const Case cases[] = {
      {"none there", std::nullopt, "\nCannot find language file(s): VELMORAN.? \n\n"},
      {"the folder cannot be read", SystemError(EIO, "/bbs", platform::DosError::kReadFault),
       "\nCannot search for language files\n  (input/output error: /bbs)\n\n"},
      {"an entry cannot be looked up",
       SystemError(EACCES, "/bbs/VELMORAN.E", platform::DosError::kAccessDenied),
       "\nCannot search for language files\n  (permission denied: /bbs/VELMORAN.E)\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fake;
    if (c.find_error) fake.files.find_errors["VELMORAN.?"] = *c.find_error;
    dosenv::Dos dos{fake.services};
    EXPECT_EQ(ExitCodeOf(fake.console, [&] { FindLanguageFiles(dos); }), 1);
    EXPECT_EQ(fake.console.output, c.output);
  }
}

TEST(LanguageFilesTest, ReadsTenLinesAndMissingOnesAreEmpty) {
  FakePlatform fake;
  fake.files.files["VELMORAN.E"] = "Title\r\nSince\r\n";
  dosenv::Dos dos{fake.services};
  const std::optional<model::LanguageTexts> read =
      ReadLanguageTexts(dos, textutil::Text<1>("E"), "VELMORAN.E");
  ASSERT_TRUE(read.has_value());
  const model::LanguageTexts& texts = *read;
  EXPECT_EQ(texts[0].view(), "Title");
  EXPECT_EQ(texts[1].view(), "Since");
  for (std::size_t i = 2; i < texts.size(); ++i) EXPECT_EQ(texts[i].view(), "") << i;
  EXPECT_EQ(fake.console.output, "");
}

// A file that cannot be read to its end would publish its missing lines as empty ones.
TEST(LanguageFilesTest, AFileThatCannotBeOpenedOrReadEndsTheRun) {
  struct Case {
    const char* what;
    void (*arrange)(support::FakeFileSystem&);
    std::string cause;
  };
  const Case cases[] = {
      {"held through every attempt",
       [](support::FakeFileSystem& files) { files.busy_attempts["velmoran.n"] = 11; },
       "held by another process: velmoran.n"},
      {"its first read fails",
       [](support::FakeFileSystem& files) { files.read_errors_after["velmoran.n"] = 0; },
       "input/output error: velmoran.n"},
      {"a link to nothing",
       [](support::FakeFileSystem& files) {
         files.open_errors["velmoran.n"] = SystemError(ENOENT, "velmoran.n");
       },
       "no such file: velmoran.n"},
      {"a loop of links",
       [](support::FakeFileSystem& files) {
         files.open_errors["velmoran.n"] = SystemError(ELOOP, "velmoran.n");
       },
       "too many levels of symbolic links: velmoran.n"},
      {"a read in mid-file fails",
       [](support::FakeFileSystem& files) { files.read_errors_after["velmoran.n"] = 1; },
       "input/output error: velmoran.n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fake;
    // Longer than one read of the line reader, so that the second read falls inside line 10.
    std::string content;
    for (int line = 1; line <= 10; ++line) content += std::string(500, 'x') + "\r\n";
    fake.files.files["velmoran.n"] = content;
    c.arrange(fake.files);
    dosenv::Dos dos{fake.services};
    EXPECT_EQ(ExitCodeOf(fake.console,
                         [&] { ReadLanguageTexts(dos, textutil::Text<1>("N"), "velmoran.n"); }),
              1);
    EXPECT_EQ(fake.console.output, "\nError reading file: VELMORAN.N\n  (" + c.cause + ")\n\n");
  }
}

}  // namespace
}  // namespace input
