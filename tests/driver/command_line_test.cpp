// SPDX-License-Identifier: MIT
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace driver {
namespace {

using model::SysOpMode;

TEST(CommandLineTest, OnlyTheLastCharacterOfTheOptionCounts) {
  // In the path it is the X of the extension that decides, not the S in BBS. "/" is its own last
  // character and the empty text has none; both give None.
  const std::pair<const char*, SysOpMode> cases[] = {
      {"/S", SysOpMode::Include},
      {"/s", SysOpMode::Include},
      {"s", SysOpMode::Include},
      {"-S", SysOpMode::Include},
      {"/XS", SysOpMode::Include},
      {"/x", SysOpMode::TotalsOnly},
      {"C:\\BBS\\LIST.X", SysOpMode::TotalsOnly},
      {"/N", SysOpMode::None},
      {"/Q", SysOpMode::None},
      {"/", SysOpMode::None},
      {"", SysOpMode::None},
      {"/\x91", SysOpMode::None},  // æ upper-cases, but is no option letter
  };
  for (const auto& [option, mode] : cases) EXPECT_EQ(ReadSysOpOption(option), mode) << option;
}

TEST(CommandLineTest, EachArgumentIsOneParameterAndOnlyFourAreKept) {
  const char* argv[] = {"velmoran", "C:\\BBS\\KESTRA.CFG", "my bulletins/BULLET", "/S", "EXCL.TXT",
                        "ignored"};
  // The count of 6 includes the program name, so five parameters come in and "ignored" is dropped.
  // Parameters are numbered from 1, as in argv.
  const CommandLine command_line = ParseCommandLine(6, argv);
  ASSERT_EQ(command_line.count(), 4U);
  EXPECT_EQ(command_line.Parameter(2), "my bulletins/BULLET");
  EXPECT_EQ(command_line.OptionalParameter(4), "EXCL.TXT");
  // A count of 2 leaves one parameter. The array still holds a fourth, but the count decides, not
  // the array.
  EXPECT_EQ(ParseCommandLine(2, argv).OptionalParameter(4), std::nullopt);
}

// The forget is asked for by the one parameter it is; its day is the only text after "=".
TEST(CommandLineTest, TheForgetIsTheOneParameterAndItsDayWhatFollowsItsEqualsSign) {
  // No value means the command line is not a forget at all; an empty day means it is one, but
  // without a usable day. The text is passed on unchanged, trailing blank included, as judging it
  // is left to IsCalendarDay.
  const struct {
    std::vector<std::string> parameters;
    std::optional<std::string> day;
  } cases[] = {
      {{"--forget-history-after=2026-12-24"}, "2026-12-24"},
      {{"--forget-history-after=2026-12-24 "}, "2026-12-24 "},
      {{"--forget-history-after="}, ""},
      {{"--forget-history-after"}, ""},
      {{"--forget-history-after", "2026-12-24"}, std::nullopt},
      {{"--forget-history-after=2026-12-24", "B", "/S"}, std::nullopt},
      {{"--forget-history-afterwards"}, std::nullopt},
      {{"--FORGET-HISTORY-AFTER=2026-12-24"}, std::nullopt},
      {{"-forget-history-after=2026-12-24"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters.front());
    EXPECT_EQ(ForgetHistoryDay(CommandLine{c.parameters}), c.day);
  }
}

TEST(CommandLineTest, ADayIsOneOfTheCalendarWrittenYearMonthDay) {
  // 2000 is a leap year because 400 divides it; the first and last days mark the ends of the
  // four-digit years.
  for (const char* day : {"2026-12-24", "2024-02-29", "2000-02-29", "2026-01-31", "2026-04-30",
                          "0001-01-01", "9999-12-31"}) {
    EXPECT_TRUE(IsCalendarDay(day)) << day;
  }
  // 1900 is divisible by 100 but not by 400, so it has no 29 February. The sign, the blanks and
  // the extra digit are there because a lenient number parser would let them through.
  for (const char* day :
       {"2026-02-29", "1900-02-29", "2026-04-31", "2026-13-01", "2026-00-10", "2026-12-00",
        "2026-12-32", "0000-01-01", "2026-1-24", "26-12-24", "2026/12/24", "2026-12-24 ",
        " 2026-12-24", "2026-12-2x", "+026-12-24", "2026-12-245", "24.12.2026", ""}) {
    EXPECT_FALSE(IsCalendarDay(day)) << day;
  }
}

}  // namespace
}  // namespace driver
