// SPDX-License-Identifier: MIT
// The surname key and ranked insertion: orders of offers and the tables they leave.
#include "ranking/rank_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "textutil/upcase.h"

namespace ranking {
namespace {

// Checks a ranking table of ten places through the text it renders to. The surname key puts what
// follows a name's first blank ahead of what precedes it, and that key decides between equal
// values. Table cases build a starting table, register exclusions, make offers one by one and
// compare the rendered result. The last test holds the one-byte shortcut for ties to the full key,
// so the two must change together.
TEST(SurnameKeyTest, SurnameFirst) {
  struct Case {
    const char* what;
    std::string name;
    // Only the first 30 characters of the name count, and the key is cut to 30 as well. With 29
    // letters before " B", the blank is character 30 and B is lost, so the rest is empty and the
    // key is the 29 letters.
    std::string key;
  };
  const Case cases[] = {
      {"first and surname", "JOHN SMITH", "SMITHJOHN"},
      {"only the first blank splits", "JOHN VAN DYKE", "VAN DYKEJOHN"},
      {"no blank gives the name twice", "SYSOP", "SYSOPSYSOP"},
      {"leading blank gives the rest alone", " SMITH", "SMITH"},
      {"only blank trailing gives the first word", "SMITH ", "SMITH"},
      {"empty", "", ""},
      {"no blank, doubled then cut", std::string(20, 'A'), std::string(30, 'A')},
      {"only the first 30 characters of the name", std::string(30, 'A') + " B",
       std::string(30, 'A')},
      {"blank at 30 is inside the name", std::string(29, 'A') + " B", std::string(29, 'A')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SurnameKey(c.name).str(), c.key);
  }
}

// "name=value" for each place, the trailing empty places left out; an empty place in the middle
// shows as "_".
std::string Describe(const model::TopTable& table) {
  // Counts back from the last place, so a gap before a filled place survives and is printed.
  std::size_t used = model::kTopPlaces;
  while (used > 0 && table[used - 1].name.empty() && table[used - 1].value == 0) --used;
  std::string text;
  for (std::size_t i = 0; i < used; ++i) {
    if (i > 0) text += ", ";
    const model::TopPlace& place = table[i];
    // Both fields must be blank for "_": an empty name with value 5 is a real entry and prints as
    // "=5".
    text += place.name.empty() && place.value == 0
                ? "_"
                : place.name.str() + "=" + std::to_string(place.value);
  }
  return text;
}

// U1=100 down to U10=10.
model::TopTable FullTable() {
  model::TopTable table;
  for (std::size_t i = 0; i < model::kTopPlaces; ++i) {
    // Steps of 10 leave room between neighbours: an offer of 55 lands between U5=60 and U6=50.
    table[i] = {textutil::Text<30>("U" + std::to_string(i + 1)),
                static_cast<std::int32_t>(100 - 10 * i)};
  }
  return table;
}

// Ties go to the smaller key: KINGBOB precedes LEEANN, so BOB KING outranks ANN LEE whichever is
// offered first. "AB C" and "B CA" both give CAB, and then the earlier offer stays ahead.
TEST(OfferToTableTest, OffersInOrderGiveTheTable) {
  struct Case {
    const char* what;
    bool start_full;
    std::vector<model::TopPlace> offers;
    std::string table;
    std::vector<std::string> excluded = {};
  };
  // Stops at U9 because the tenth place is what the full-table cases vary: kept, replaced, or
  // pushed out.
  const std::string full = "U1=100, U2=90, U3=80, U4=70, U5=60, U6=50, U7=40, U8=30, U9=20";
  // One case per line, as a table.
  // clang-format off
  const Case cases[] = {
      {"ties break on the surname key", false, {{"ANN LEE", 10}, {"BOB KING", 10}},
       "BOB KING=10, ANN LEE=10"},
      {"the other offering order, the same table", false, {{"BOB KING", 10}, {"ANN LEE", 10}},
       "BOB KING=10, ANN LEE=10"},
      {"keys are upper-cased first", false, {{"ANN LEE", 10}, {"bob king", 10}},
       "bob king=10, ANN LEE=10"},
      {"higher values first", false, {{"A", 1}, {"B", 3}, {"C", 2}}, "B=3, C=2, A=1"},
      {"case-only differences keep offering order and case", false,
       {{"ann lee", 5}, {"ANN LEE", 5}, {"Ann Lee", 5}}, "ann lee=5, ANN LEE=5, Ann Lee=5"},
      {"equal keys keep offering order", false, {{"AB C", 7}, {"B CA", 7}}, "AB C=7, B CA=7"},
      {"equal keys keep offering order, reversed", false, {{"B CA", 7}, {"AB C", 7}},
       "B CA=7, AB C=7"},
      {"value 0 never enters", false, {{"ZERO", 0}}, ""},
      {"negative values never enter", false, {{"A", 1}, {"NEG", -1}, {"MIN", INT32_MIN}}, "A=1"},
      {"all 32 bits compare", false, {{"LOW", 65535}, {"HIGH", 65536}},
       "HIGH=65536, LOW=65535"},
      {"the largest value", false, {{"A", 1}, {"MAX", INT32_MAX}}, "MAX=2147483647, A=1"},
      {"an empty name enters and wins a tie", false, {{"ANN", 5}, {"", 5}}, "=5, ANN=5"},
      {"excluded by its upper-cased name", false, {{"John Smith", 50}, {"Ann Lee", 40}},
       "Ann Lee=40", {"JOHN SMITH"}},
      {"a trailing blank is another name", false, {{"John Smith ", 50}}, "John Smith =50",
       {"JOHN SMITH"}},
      {"an empty entry excludes the empty name", false, {{"", 5}, {"A", 4}}, "A=4", {""}},
      {"full: smaller than place 10", true, {{"LOW", 9}}, full + ", U10=10"},
      {"full: equal to place 10, larger key", true, {{"Z", 10}}, full + ", U10=10"},
      {"full: equal to place 10, smaller key replaces it", true, {{"A", 10}}, full + ", A=10"},
      {"full: above place 1 shifts all, old place 10 drops", true, {{"TOP", 101}},
       "TOP=101, " + full},
      {"full: between places", true, {{"MID", 55}},
       "U1=100, U2=90, U3=80, U4=70, U5=60, MID=55, U6=50, U7=40, U8=30, U9=20"},
      {"full: excluded above place 1", true, {{"top", 101}}, full + ", U10=10", {"TOP"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so no exclusion carries over into the next.
    ExclusionList exclusions;
    for (const std::string& name : c.excluded) exclusions.Add(name);
    model::TopTable table = c.start_full ? FullTable() : model::TopTable{};
    // Offers go in as listed, since order decides between equal keys.
    for (const model::TopPlace& offer : c.offers) OfferToTable(table, offer, exclusions);
    EXPECT_EQ(Describe(table), c.table);
  }
}

TEST(OfferToTableTest, ElevenRisingOffersKeepTheTopTen) {
  model::TopTable table;
  const ExclusionList none;
  // Each value beats all before it and enters at the top, so the eleventh offer pushes out V1.
  for (std::int32_t value = 1; value <= 11; ++value) {
    OfferToTable(table, {textutil::Text<30>("V" + std::to_string(value)), value}, none);
  }
  EXPECT_EQ(Describe(table), "V11=11, V10=10, V9=9, V8=8, V7=7, V6=6, V5=5, V4=4, V3=3, V2=2");
}

// The first byte of the key, which breaks most ties alone, is the key's own.
TEST(SurnameKeyHeadTest, IsTheFirstByteOfTheKey) {
  // "" and " " have empty keys. "  two" splits at its first blank, so its key starts with the
  // second one.
  for (const std::string& name :
       {std::string(""), std::string(" "), std::string("sysop"), std::string("john smith"),
        std::string(" leading blank"), std::string("trailing "), std::string("\x86se ber"),
        std::string("a b c"), std::string("thirty-one characters long name!"),
        std::string("averyveryverylongfirstnameofthirty x"), std::string("  two")}) {
    SCOPED_TRACE(name);
    // The key is built from the upper-cased name, while the head function gets the name as written
    // and must fold case itself: "sysop" has to give 'S'.
    const model::TopName key = SurnameKey(textutil::UpcaseByTable(name));
    const std::optional<std::uint8_t> head = SurnameKeyHead(model::TopName(name).view());
    if (key.empty()) {
      EXPECT_FALSE(head.has_value());
    } else {
      // Ends the test here if there is no head, before the next line dereferences it.
      ASSERT_TRUE(head.has_value());
      // Where char is signed, a key byte above 0x7F would compare as negative without the cast.
      EXPECT_EQ(*head, static_cast<std::uint8_t>(key.view()[0]));
    }
  }
}

}  // namespace
}  // namespace ranking
