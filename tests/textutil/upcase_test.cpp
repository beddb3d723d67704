// SPDX-License-Identifier: MIT
#include "textutil/upcase.h"

#include <gtest/gtest.h>

#include <string>

namespace textutil {
namespace {

// Checks two ways of turning text in a single-byte code page to upper case, one by character and
// one by a 256-entry table. Bytes builds inputs from character codes, so the expected results
// don't depend on this source file's encoding. The tests first show where both mappings agree,
// then where they differ, and finally count the changed codes over the whole byte range.
std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s.push_back(static_cast<char>(c));
  return s;
}

TEST(UpcaseTest, TheTwoMappingsAgreeOnLettersAndTheSixNationalLetters) {
  // Codes pair up by position with those in upper: 129 becomes 154, 132 becomes 142, and so on to
  // 155, which becomes 157.
  const std::string lower = "abcxyz" + Bytes({129, 132, 134, 145, 148, 155});
  const std::string upper = "ABCXYZ" + Bytes({154, 142, 143, 146, 153, 157});
  EXPECT_EQ(UpcaseText(lower).view(), upper);
  EXPECT_EQ(UpcaseByTable(lower).view(), upper);
}

TEST(UpcaseTest, OnlyTheTableFoldsAccentsAndPunctuation) {
  struct Case {
    int code;
    int by_char;
    int by_table;
  };
  // One case per line, as a table.
  // clang-format off
  const Case cases[] = {
      {130, 130, 144},  // é
      {138, 138, 69},   // è to plain E
      {123, 123, 91},   // { to [
      {127, 127, 95},
      {96, 96, 64},
      {164, 164, 165},  // ñ
      {160, 160, 65},   // á
      {157, 157, 157},  // Ø stays
      {186, 186, 186},  // box drawing stays
      {201, 201, 201},
      {205, 205, 205},
      {'A', 'A', 'A'},
      {'5', '5', '5'},
      {' ', ' ', ' '},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(UpcaseChar(static_cast<std::uint8_t>(c.code)), c.by_char);
    EXPECT_EQ(UpcaseTable[static_cast<std::size_t>(c.code)], c.by_table);
  }
}

TEST(UpcaseTest, TheTableChanges58EntriesAndTheCharMapping32) {
  int table_changes = 0;
  int char_changes = 0;
  // The counter has to be wider than a byte, because a std::uint8_t would wrap from 255 to 0 and
  // the loop would not end.
  for (int code = 0; code < 256; ++code) {
    if (UpcaseTable[static_cast<std::size_t>(code)] != code) ++table_changes;
    if (UpcaseChar(static_cast<std::uint8_t>(code)) != code) ++char_changes;
  }
  EXPECT_EQ(table_changes, 58);
  EXPECT_EQ(char_changes, 32);
}

TEST(UpcaseTest, LengthIsKept) {
  EXPECT_EQ(UpcaseText("").size(), 0U);
  EXPECT_EQ(UpcaseByTable("").size(), 0U);
  const std::string all_codes = [] {
    std::string s;
    // Codes 1 to 255 give exactly 255 characters, so a single dropped one would show in the size.
    for (int c = 1; c < 256; ++c) s.push_back(static_cast<char>(c));
    return s;
  }();
  EXPECT_EQ(UpcaseByTable(all_codes).size(), 255U);
}

}  // namespace
}  // namespace textutil
