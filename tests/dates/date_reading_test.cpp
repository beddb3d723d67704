// SPDX-License-Identifier: MIT
// The readers behind DateTextToSerial, where their rules are easier to see than in a serial.
#include "dates/internal/date_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace dates::internal {
namespace {

using L = DateLayout;

// Groups shorter than their field are filled with zeros on the left and joined by backslashes,
// whatever separator the text used. The century is not decided here: "96" under a four-digit
// layout becomes 0096, and YearOfDateText widens it later. A month-and-year layout takes its year
// from the second group, so the 7 of "3-96-7" is dropped.
TEST(NormaliseDateText, PutsDigitsAtTheFixedPlacesOfTheLayout) {
  struct Case {
    const char* text;
    DateLayout layout;
    const char* normalised;
  } const cases[] = {
      {"1-2-96", L::kDdMmYy, "01\\02\\96"},
      {"1/2/96", L::kDdMmYyyy, "01\\02\\0096"},
      {"12.31.1999", L::kMmDdYyyy, "12\\31\\1999"},
      {"3-96", L::kMmYy, "03\\96"},
      {"3-1996", L::kMmYyyy, "03\\1996"},
      {"3-96-7", L::kMmYyyy, "03\\0096"},
      // Longer groups keep their first characters; group C is at most four characters.
      {"15-6-100", L::kDdMmYy, "15\\06\\10"},
      {"123/4/5", L::kMmDdYy, "12\\04\\05"},
      {"1/2/19961", L::kDdMmYyyy, "01\\02\\1996"},
      // Group C is taken as it stands, not only its digits.
      {"1/2/96x", L::kMmDdYyyy, "01\\02\\096x"},
      {"/2/", L::kDdMmYy, "00\\02\\00"},
      {"x", L::kDdMmYy, "00\\00\\00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NormaliseDateText(c.text, c.layout).str(), c.normalised);
  }
}

// Counting starts at 1 and skips separators, so in 01\02\96 the third digit is the 0 of 02 and the
// fifth is the 9. With too few digits the last character is returned even if it is no digit, as
// the x of "1/x", and an empty text gives NUL.
TEST(PickDigit, CountsDigitsAndFallsBackToTheLastCharacter) {
  struct Case {
    std::string_view text;
    std::uint8_t n;
    char digit;
  } const cases[] = {
      {"01\\02\\96", 1, '0'}, {"01\\02\\96", 3, '0'}, {"01\\02\\96", 5, '9'}, {"96", 3, '6'},
      {"1/x", 2, 'x'},        {"ab", 1, 'b'},         {"", 1, '\0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.n));
    EXPECT_EQ(PickDigit(c.text, c.n), c.digit);
  }
}

// The result is kept to 16 bits, so 70000 comes back as 70000 - 65536 = 4464. Leading spaces are
// skipped, but one trailing space makes the whole text 0. The two-NUL case gives its length, since
// a view made from the bare literal would end at the first NUL and only repeat the empty case.
TEST(TextToInt, ReadsDecimalsAndGivesZeroForAnythingElse) {
  struct Case {
    std::string_view text;
    std::uint16_t value;
  } const cases[] = {
      {"42", 42},
      {"0042", 42},
      {"  42", 42},
      {"1999", 1999},
      {"70000", 4464},
      {"", 0},
      {"  ", 0},
      {"4x", 0},
      {"42 ", 0},
      {"x", 0},
      {std::string_view("\0\0", 2), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(TextToInt(c.text), c.value);
  }
}

// True does not promise that there is a digit to read: the empty text passes because no character
// in it fails.
TEST(AllDigits, EmptyCountsAndAnySeparatorDoesNot) {
  EXPECT_TRUE(AllDigits(""));
  EXPECT_TRUE(AllDigits("290296"));
  EXPECT_FALSE(AllDigits("29/02"));
  EXPECT_FALSE(AllDigits("29 "));
}

// Years up to 77 gain 2000, those from 78 to 999 gain 1900, and 1000 or more stand as written. The
// rule goes by value and not by the number of digits, so 0077 gives 2077 and 0999 gives 999 + 1900
// = 2899.
TEST(YearOfDateText, CenturyWindow) {
  struct Case {
    const char* text;
    DateLayout layout;
    std::uint16_t year;
  } const cases[] = {
      {"01/01/00", L::kDdMmYy, 2000},     {"01/01/77", L::kDdMmYy, 2077},
      {"01/01/78", L::kDdMmYy, 1978},     {"01/01/99", L::kDdMmYy, 1999},
      {"01/01/0077", L::kDdMmYyyy, 2077}, {"01/01/0999", L::kDdMmYyyy, 2899},
      {"01/01/1000", L::kDdMmYyyy, 1000}, {"01/9999", L::kMmYyyy, 9999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(YearOfDateText(c.text, c.layout), c.year);
  }
}

}  // namespace
}  // namespace dates::internal
