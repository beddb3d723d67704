// SPDX-License-Identifier: MIT
#include "dosenv/text_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace dosenv {
namespace {

// Reads lines the way the exclusion list does: at least one, until the end of the file.
std::vector<std::string> ReadAll(const std::string& content, std::size_t capacity,
                                 int reads_before_error = -1, bool* failed = nullptr,
                                 LineEnds line_ends = LineEnds::kDos) {
  support::FakePlatform fake;
  fake.files.files["F"] = content;
  // A negative count plants no fault. With 0 the very first read fails, with 1 one read succeeds
  // and the next one fails.
  if (reads_before_error >= 0) fake.files.read_errors_after["F"] = reads_before_error;
  Dos dos{fake.services};
  platform::Result<DosFile> file =
      OpenRetrying(dos, "F", platform::kReadDenyNone, kLanguageFileRetry);
  EXPECT_TRUE(file);
  // A fatal ASSERT_TRUE can't stand in a function that returns a value, so the failed open is
  // recorded above and left here. `*failed` then keeps whatever the caller put in it.
  if (!file) return {};
  TextReader reader(*file, line_ends);
  std::vector<std::string> lines;
  // The line is read before Eof() is asked, so even an empty file yields one line, the empty one
  // the cases below expect.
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
  // The cut is at 30: of 40 x's the first 30 are kept, the other 10 are dropped up to the CR LF,
  // and "y" starts a new line. The Ctrl-Z literal is split in two because a hex escape would
  // otherwise take the letters "abc" as further hex digits.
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
  // Starts as true so that the EXPECT_FALSE below proves ReadAll really stored a result.
  bool failed = true;
  // 10002 bytes in all. With blocks of 4096 the first line ends in the second block and the second
  // line runs on into the third, so both the cut and the skipping have to carry over from one read
  // to the next.
  const std::string long_file = std::string(5000, 'a') + "\r\n" + std::string(5000, 'b');
  EXPECT_EQ(ReadAll(long_file, 255, -1, &failed),
            (std::vector<std::string>{std::string(255, 'a'), std::string(255, 'b')}));
  EXPECT_FALSE(failed);
  // A failed first read gives the same single empty line as an empty file; only Failed() tells the
  // two apart.
  EXPECT_EQ(ReadAll("abc\r\ndef\r\n", 30, 0, &failed), std::vector<std::string>{""});
  EXPECT_TRUE(failed);
  // An error after the first buffer: the lines before it stand, the reading is a failure.
  const std::string two_buffers = std::string(4096, 'x') + "\r\nrest";
  // The x's fill the first block exactly, so the line end lies behind the read that fails. The 30
  // characters already kept are still returned, and "rest" never shows up as a line.
  EXPECT_EQ(ReadAll(two_buffers, 30, 1, &failed), std::vector<std::string>{std::string(30, 'x')});
  EXPECT_TRUE(failed);
}

TEST(TextReaderTest, AnLfAloneEndsALineOnlyWhereLinuxLineEndsAreAsked) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
  };
  // Only CR followed by LF is taken as a pair. In "a\n\rb" the LF ends "a" and the CR then ends an
  // empty line, which makes three lines.
  const Case cases[] = {
      {"LF alone", "john smith\nAnn Lee\n", {"john smith", "Ann Lee"}},
      {"CR LF is one line end", "a\r\nb\r\n", {"a", "b"}},
      {"CR alone", "a\rb", {"a", "b"}},
      {"an empty line", "a\n\nb", {"a", "", "b"}},
      {"LF then CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"the rest of a cut line is skipped up to the LF",
       std::string(40, 'x') + "\ny",
       {std::string(30, 'x'), "y"}},
      {"Ctrl-Z still ends the file", "a\nb\x1A\nc\n", {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadAll(c.content, 30, -1, nullptr, LineEnds::kDosOrLinux), c.lines);
  }
}

TEST(TextReaderTest, TheFirstBlockIsTheFilesFirstBytesAsTheyStand) {
  struct Case {
    const char* what;
    std::string content;
    int reads_before_error;
    std::string first_block;
    std::string first_line;
  };
  // The length 2 is given because a plain literal would end at its NUL. 4095 a's and the NUL make
  // 4096 bytes, so the block must end with the NUL, and "b" and the c's stay outside it.
  const std::string big = std::string(4095, 'a') + std::string("\0b", 2) + std::string(100, 'c');
  const Case cases[] = {
      {"empty", "", -1, "", ""},
      {"Ctrl-Z and NUL bytes included", std::string("ab\r\n\x1A\0z", 7), -1,
       std::string("ab\r\n\x1A\0z", 7), "ab"},
      {"a long file: its first 4096 bytes", big, -1, big.substr(0, 4096), std::string(80, 'a')},
      {"the first read fails", "abc", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::FakePlatform fake;
    fake.files.files["F"] = c.content;
    if (c.reads_before_error >= 0) fake.files.read_errors_after["F"] = c.reads_before_error;
    Dos dos{fake.services};
    platform::Result<DosFile> file =
        OpenRetrying(dos, "F", platform::kReadDenyNone, kLanguageFileRetry);
    ASSERT_TRUE(file);
    TextReader reader(*file);
    const std::span<const std::uint8_t> block = reader.FirstBlock();
    // The span owns no bytes, so it is copied out and compared before ReadLine() moves the reader
    // on.
    EXPECT_EQ(std::string(block.begin(), block.end()), c.first_block);
    // The failure must already show after FirstBlock(), before any line is asked for. The -1 of
    // the other cases compares unequal to 0 and so expects no failure.
    EXPECT_EQ(reader.Failed(), c.reads_before_error == 0);
    // The lines are read from the start all the same.
    EXPECT_EQ(reader.ReadLine(80), c.first_line);
  }
}

// A byte-order mark is skipped only where the file starts with all of it, and the first line is
// cut after it as any other line is.
TEST(TextReaderTest, AMarkAtTheStartIsSkippedBeforeTheFirstLineIsRead) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
  };
  // The cut at 4 shows whether the mark was counted: "abcd" is possible only if its three bytes
  // were dropped first. Where the mark is ordinary text it uses up room, so "x" and the mark fill
  // the line and "y" is lost.
  const Case cases[] = {
      {"the mark, then a line longer than the cut", mark + "abcdef\r\nxy", {"abcd", "xy"}},
      {"the mark alone", mark, {""}},
      {"no mark", "abcdef", {"abcd"}},
      {"part of the mark", "\xEF\xBB", {"\xEF\xBB"}},
      {"the mark after the start", "x" + mark + "y", {"x" + mark}},
      {"the mark on the second line", "a\r\n" + mark + "b", {"a", mark + "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::FakePlatform fake;
    fake.files.files["F"] = c.content;
    Dos dos{fake.services};
    platform::Result<DosFile> file =
        OpenRetrying(dos, "F", platform::kReadDenyNone, kLanguageFileRetry);
    ASSERT_TRUE(file);
    TextReader reader(*file);
    // Has to come before the first ReadLine(), since the mark is looked for only at the start of
    // the file.
    reader.SkipMark(mark);
    std::vector<std::string> lines;
    do {
      lines.push_back(reader.ReadLine(4));
    } while (!reader.Eof());
    EXPECT_EQ(lines, c.lines);
  }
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
  // The CR LF was consumed together with "one", so the end is known at once and no empty last line
  // follows.
  EXPECT_TRUE(reader.Eof());
  EXPECT_EQ(reader.ReadLine(80), "");
}

}  // namespace
}  // namespace dosenv
