// Reading the exclusion file: which file is read, and which lines it gives.
#include "hostdata/exclusion_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dosenv/dos.h"
#include "support/fake_platform.h"

namespace hostdata {
namespace {

using testing_support::FakePlatform;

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
    ReadExclusionFile(dos, parameter4, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
  }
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
    EXPECT_EQ(fixture.fake.files.attempts[0].open_mode, platform::kOpenReadDenyNone);
    EXPECT_EQ(fixture.fake.console.output, "");
  }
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
