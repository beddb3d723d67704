// SPDX-License-Identifier: MIT
#include "textutil/text.h"

#include <gtest/gtest.h>

#include <string>

namespace textutil {
namespace {

TEST(TextTest, StoringALongerValueCutsToTheCapacity) {
  Text<5> five("abcdefgh");
  EXPECT_EQ(five.view(), "abcde");
  Text<3> three = five;  // a store into a smaller text cuts as well
  EXPECT_EQ(three.view(), "abc");
  five.Assign("xy");
  five.Append("1234");
  EXPECT_EQ(five.view(), "xy123");
  EXPECT_EQ(Join(std::string(250, 'a'), "bcdefgh").size(), 255U);
}

TEST(TextTest, ComparisonIsUnsignedByteByByteAndAPrefixIsSmaller) {
  EXPECT_LT(Text<30>("ABC"), Text<30>("ABD"));
  EXPECT_LT(Text<30>("AB"), Text<30>("ABC"));
  EXPECT_LT(Text<30>(""), Text<30>("A"));
  EXPECT_LT(Text<30>("Z"), Text<30>("\x9B"));  // ø, above every ASCII letter
  EXPECT_EQ(Text<30>("ABC"), Text<255>("ABC"));
  EXPECT_NE(Text<30>("ABC "), Text<30>("ABC"));
}

}  // namespace
}  // namespace textutil
