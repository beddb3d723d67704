// Finding and reading the language files: what is found, and every way it can fail.
#include "bulletin/language_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "dosenv/dos.h"
#include "support/fake_platform.h"
#include "support/run_step.h"

namespace bulletin {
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
    EXPECT_EQ(ExitCodeOf([&] { FindLanguageFiles(dos); }), 1);
    EXPECT_EQ(fake.console.output, c.output);
  }
}

TEST(LanguageFilesTest, ReadsTenLinesAndMissingOnesAreEmpty) {
  FakePlatform fake;
  fake.files.files["VELMORAN.E"] = "Title\r\nSince\r\n";
  dosenv::Dos dos{fake.services};
  const BulletinTexts texts = ReadBulletinTexts(dos, textutil::Text<1>("E"), "VELMORAN.E");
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
    EXPECT_EQ(ExitCodeOf([&] { ReadBulletinTexts(dos, textutil::Text<1>("N"), "velmoran.n"); }), 1);
    EXPECT_EQ(fake.console.output, "\nError reading file: VELMORAN.N\n  (" + c.cause + ")\n\n");
  }
}

}  // namespace
}  // namespace bulletin
