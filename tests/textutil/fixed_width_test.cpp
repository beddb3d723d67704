// SPDX-License-Identifier: MIT
#include "textutil/fixed_width.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace textutil {
namespace {

// Checks how texts are brought to an exact width, cut from either end, made from integers and
// built by repeating one character. The padding and centring cases share a table, in which an Op
// value picks the function that one loop calls with the row's text, width and fill. The other
// tests call their function directly and compare the view of the returned text. Widths of 0 and
// 255 and counts longer than the text mark the edges.
enum class Op { kPadRight, kCenter, kPadLeft };

struct FieldCase {
  Op op;
  std::string text;
  std::uint8_t width;
  char fill;
  std::string expected;
};

TEST(FixedWidthTest, FieldsHaveExactWidthAndCutAsTheLayoutsNeed) {
  // Centring "x" in 76 leaves 75 fill characters, 37 on the left and 38 on the right. Cutting
  // "abcdef" to 3 drops three characters, one on the left and two on the right, which leaves
  // "bcd".
  const FieldCase cases[] = {
      {Op::kPadRight, "ab", 5, '#', "ab###"},
      {Op::kPadRight, "abcdef", 4, '#', "abcd"},
      {Op::kCenter, "ab", 5, '#', "#ab##"},  // odd margin: extra fill on the right
      {Op::kCenter, "abc", 5, '#', "#abc#"},
      {Op::kCenter, "abc", 4, '#', "abc#"},
      {Op::kCenter, "abcdef", 4, '#', "bcde"},
      {Op::kCenter, "abcdef", 3, '#', "bcd"},  // odd excess: one more dropped on the right
      {Op::kPadLeft, "42", 6, '#', "####42"},
      {Op::kPadLeft, "7", 2, '0', "07"},
      {Op::kPadLeft, "1234567", 6, '#', "123456"},  // keeps the first characters
      {Op::kPadRight, "abc", 0, '#', ""},
      {Op::kCenter, "abc", 0, '#', ""},
      {Op::kPadLeft, "abc", 0, '#', ""},
      {Op::kPadRight, "", 3, '#', "###"},
      {Op::kCenter, "", 3, '#', "###"},
      {Op::kPadLeft, "", 3, '#', "###"},
      {Op::kPadRight, "abc", 3, '#', "abc"},
      {Op::kCenter, "abc", 3, '#', "abc"},
      {Op::kPadLeft, "abc", 3, '#', "abc"},
      {Op::kCenter, "x", 76, '\xB1', std::string(37, '\xB1') + "x" + std::string(38, '\xB1')},
      {Op::kPadRight, "a", 255, ' ', "a" + std::string(254, ' ')},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE("text '" + c.text + "' width " + std::to_string(c.width));
    Text255 result;
    switch (c.op) {
      case Op::kPadRight: result = PadRight(c.text, c.width, c.fill); break;
      case Op::kCenter: result = Center(c.text, c.width, c.fill); break;
      case Op::kPadLeft: result = PadLeft(c.text, c.width, c.fill); break;
    }
    EXPECT_EQ(result.view(), c.expected);
  }
}

TEST(FixedWidthTest, LeftStrAndRightStr) {
  EXPECT_EQ(LeftStr("abcdef", 2).view(), "ab");
  EXPECT_EQ(RightStr("abcdef", 2).view(), "ef");
  EXPECT_EQ(RightStr("/s", 1).view(), "s");
  EXPECT_EQ(LeftStr("abc", 0).view(), "");
  EXPECT_EQ(RightStr("abc", 0).view(), "");
  EXPECT_EQ(LeftStr("abc", 9).view(), "abc");
  EXPECT_EQ(RightStr("abc", 9).view(), "abc");
  EXPECT_EQ(RightStr("", 1).view(), "");
}

TEST(FixedWidthTest, IntToTextGivesTheShortestDecimalForm) {
  // The smallest 32-bit value has no positive counterpart in the same type, so a conversion that
  // simply negates its input first would overflow on it.
  const std::pair<std::int32_t, std::string> cases[] = {
      {0, "0"},
      {7, "7"},
      {-305, "-305"},
      {2147483647, "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(IntToText(value).view(), expected);
}

TEST(FixedWidthTest, RepeatCharTakesCountsAbove80AsOne) {
  EXPECT_EQ(RepeatChar(3, '=').view(), "===");
  EXPECT_EQ(RepeatChar(0, '=').view(), "");
  EXPECT_EQ(RepeatChar(80, '=').view(), std::string(80, '='));
  // The counter is an int so that a failure message prints a number; a std::uint8_t would be
  // streamed as a character.
  for (int count : {81, 200, 255}) {
    EXPECT_EQ(RepeatChar(static_cast<std::uint8_t>(count), '=').view(), "=") << count;
  }
}

}  // namespace
}  // namespace textutil
