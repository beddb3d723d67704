// SPDX-License-Identifier: MIT
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace driver {
namespace {

using model::SysOpMode;

// Case and whatever stands before the last character are ignored. That is why the path
// C:\BBS\LIST.X reads as option X, and an empty or unknown option as None.
TEST(CommandLineTest, OnlyTheLastCharacterOfTheOptionCounts) {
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

// Parameters count from 1, after the program's name. A blank inside an argument does not split it,
// and the fifth argument is dropped.
TEST(CommandLineTest, EachArgumentIsOneParameterAndOnlyFourAreKept) {
  const char* argv[] = {"velmoran", "C:\\BBS\\KESTRA.CFG", "my bulletins/BULLET", "/S", "EXCL.TXT",
                        "ignored"};
  const CommandLine command_line = ParseCommandLine(6, argv);
  ASSERT_EQ(command_line.count(), 4U);
  EXPECT_EQ(command_line.Parameter(2), "my bulletins/BULLET");
  EXPECT_EQ(command_line.OptionalParameter(4), "EXCL.TXT");
  // The count of 2 decides, not the array's length: one parameter exists, so the fourth has no
  // value.
  EXPECT_EQ(ParseCommandLine(2, argv).OptionalParameter(4), std::nullopt);
}

}  // namespace
}  // namespace driver
