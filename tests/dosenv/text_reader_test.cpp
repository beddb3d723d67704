#include "dosenv/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace dosenv {
namespace {

// Reads lines the way the exclusion list does: at least one, until the end of the file.
std::vector<std::string> ReadAll(const std::string& content, std::size_t capacity,
                                 int reads_before_error = -1, bool* failed = nullptr) {
  support::FakePlatform fake;
  fake.files.files["F"] = content;
  if (reads_before_error >= 0) fake.files.read_errors_after["F"] = reads_before_error;
  Dos dos{fake.services};
  platform::Result<DosFile> file =
      OpenRetrying(dos, "F", platform::kReadDenyNone, kLanguageFileRetry);
  EXPECT_TRUE(file);
  if (!file) return {};
  TextReader reader(*file);
  std::vector<std::string> lines;
  do {
    lines.push_back(reader.ReadLine(capacity));
  } while (!reader.Eof());
  if (failed != nullptr) *failed = reader.Failed();
  if (reader.Failed()) {
    EXPECT_EQ(reader.error().code, platform::DosError::kReadFault);
  }
  return lines;
}

TEST(TextReaderTest, LineEndsCtrlZAndCuts) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"CR LF ends lines, no extra line", "john smith\r\nAnn Lee\r\n", {"john smith", "Ann Lee"}},
      {"last line without line end", "a\r\nb", {"a", "b"}},
      {"CR alone ends a line", "a\rb\r", {"a", "b"}},
      {"LF elsewhere is a character", "a\nb\r\n\nc", {"a\nb", "\nc"}},
      {"empty file gives one empty line", "", {""}},
      {"Ctrl-Z first gives one empty line",
       "\x1A"
       "abc",
       {""}},
      {"Ctrl-Z ends the file", "a\r\nb\x1A\r\nc\r\n", {"a", "b"}},
      {"empty lines count", "\r\n\r\nx", {"", "", "x"}},
      {"a long line is cut and its rest skipped",
       std::string(40, 'x') + "\r\ny",
       {std::string(30, 'x'), "y"}},
      {"trailing blanks stay", "Ann Lee \r\n", {"Ann Lee "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadAll(c.content, 30), c.lines);
  }
}

TEST(TextReaderTest, LinesSpanReadsAndAReadErrorEndsTheReadingAsAFailure) {
  bool failed = true;
  const std::string long_file = std::string(5000, 'a') + "\r\n" + std::string(5000, 'b');
  EXPECT_EQ(ReadAll(long_file, 255, -1, &failed),
            (std::vector<std::string>{std::string(255, 'a'), std::string(255, 'b')}));
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadAll("abc\r\ndef\r\n", 30, 0, &failed), std::vector<std::string>{""});
  EXPECT_TRUE(failed);
  // An error after the first buffer: the lines before it stand, the reading is a failure.
  const std::string two_buffers = std::string(4096, 'x') + "\r\nrest";
  EXPECT_EQ(ReadAll(two_buffers, 30, 1, &failed), std::vector<std::string>{std::string(30, 'x')});
  EXPECT_TRUE(failed);
}

TEST(TextReaderTest, ReadingPastTheEndGivesEmptyLines) {
  support::FakePlatform fake;
  fake.files.files["F"] = "one\r\n";
  Dos dos{fake.services};
  platform::Result<DosFile> file =
      OpenRetrying(dos, "F", platform::kReadDenyNone, kLanguageFileRetry);
  ASSERT_TRUE(file);
  TextReader reader(*file);
  EXPECT_EQ(reader.ReadLine(80), "one");
  EXPECT_TRUE(reader.Eof());
  EXPECT_EQ(reader.ReadLine(80), "");
}

}  // namespace
}  // namespace dosenv
