// SPDX-License-Identifier: MIT
// The plain-text bulletin: the sample board byte for byte, fixed line lengths whatever the data,
// and how single fields cut, centre and align.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/top_ten_bulletin.h"
#include "bulletin_fixture.h"
#include "support/golden.h"

namespace bulletin_test {
namespace {

// Through the one function that makes both, as the run does.
std::string Render(const BulletinFixture& f) {
  // The content refers to the fixture's own members, so f has to live until rendering is done. A
  // temporary argument does, as it lasts to the end of the calling expression; only the finished
  // string is handed on.
  return bulletin::RenderTopTenBulletins(f.Content()).ascii;
}

// Both checks are non-fatal, so a changed length shows as a plain number beside the report of the
// differing bytes.
TEST(AsciiBulletin, TheWorkedExampleByteForByte) {
  const std::string file = Render(ExampleBulletin());
  EXPECT_EQ(file.size(), bulletin::kAsciiBulletinBytes);
  EXPECT_TRUE(support::MatchesExample("ascii_example.txt", file));
}

// The lines of the file, after checking its size and the length of every line.
std::vector<std::string> LinesOfFixedLength(const std::string& file) {
  // Empty first line, title, rule, headings, ten places, totals, rule, three counters, online
  // time, rule, footer.
  const std::vector<std::size_t> line_lengths = {0,  75, 75, 76, 74, 74, 74, 74, 74, 74, 74,
                                                 74, 74, 74, 74, 75, 74, 74, 74, 74, 75, 74};
  // The 22 lengths add up to 1560 characters without the line ends, so a fault in the line ends
  // can show here even when the split lines look right.
  EXPECT_EQ(file.size(), bulletin::kAsciiBulletinBytes);
  std::vector<std::string> lines = SplitCrLf(file);
  // A fatal ASSERT would not compile in a function that returns a value. The checks therefore go
  // on after a failure, and the code below has to cope with a wrong number of lines.
  EXPECT_EQ(lines.size(), line_lengths.size());
  // Bounded by the shorter of the two lists, so a file with too few or too many lines fails the
  // count above without an index running past the end.
  for (std::size_t i = 0; i < std::min(lines.size(), line_lengths.size()); ++i) {
    EXPECT_EQ(lines[i].size(), line_lengths[i]) << "line " << i + 1;
  }
  // Callers index lines directly, up to the last one. Padding with empty lines keeps that valid
  // after a failed count, and Columns then answers "<outside the line>" instead of reading beyond
  // the text.
  lines.resize(line_lengths.size());
  return lines;
}

// The returned lines are dropped, as the checks inside the helper are the whole test. A new entry
// in DataVariants is covered here with no further change.
TEST(AsciiBulletin, EveryLineKeepsItsLengthWhateverTheData) {
  for (const Variant& variant : DataVariants()) {
    SCOPED_TRACE(variant.name);
    // Built anew for each variant, since apply changes the fixture in place and one variant's data
    // would otherwise leak into the next.
    BulletinFixture f = ExampleBulletin();
    variant.apply(f);
    LinesOfFixedLength(Render(f));
  }
}

// A data line whose halves each hold a name or caption and a figure; a half is 34 columns wide
// and its figure ends in column 35 on the left and 74 on the right.
struct FigureRow {
  const char* name;
  std::size_t line;
  // The least width of the figure, not a limit: a shorter one is padded with blanks on the left, a
  // longer one widens the field.
  std::size_t figure_width;
  // Has to make both halves of the line show the same figure, because one expected text is
  // compared with both.
  void (*set)(BulletinFixture&, std::int32_t value);
};

const FigureRow kFigureRows[] = {
    {"place 1", 5, 6,
     [](BulletinFixture& f, std::int32_t value) {
       f.all_time_top[0].value = value;
       f.period_top[0].value = value;
     }},
    {"place 10", 14, 6,
     [](BulletinFixture& f, std::int32_t value) {
       f.all_time_top[9].value = value;
       f.period_top[9].value = value;
     }},
    {"ranked totals", 15, 6,
     [](BulletinFixture& f, std::int32_t value) {
       f.totals.ranked_count = value;
       f.totals.ranked_count_at_reset = 0;
     }},
    {"counter A", 17, 8,
     [](BulletinFixture& f, std::int32_t value) {
       f.totals.counter_a = value;
       f.totals.counter_a_at_reset = 0;
     }},
    {"counter C", 18, 8,
     [](BulletinFixture& f, std::int32_t value) {
       f.totals.counter_c = value;
       f.totals.counter_c_at_reset = 0;
     }},
    {"counter B", 19, 8,
     [](BulletinFixture& f, std::int32_t value) {
       f.totals.counter_b = value;
       f.totals.counter_b_at_reset = 0;
     }},
};

// Both halves of the line show the figure whole, ending in its last column, and the name or
// caption before it in the columns left over: its first characters, then blanks.
void ExpectFigureInBothHalves(const std::vector<std::string>& lines, std::size_t line,
                              std::size_t figure_width, std::string_view figure) {
  // With a width of 6, "0" still takes 6 columns, while "-2147483648" takes 11 and leaves 34 - 11
  // = 23 for the name.
  const std::size_t figure_columns = std::max(figure_width, figure.size());
  // Relies on names and captions long enough to fill what is left, as LongCaptions provides: names
  // have 30 letters and need at most 28. The subtraction is unsigned, so a figure must not exceed
  // 34 characters; the longest used has 19.
  const std::string expected = Letters(34 - figure_columns).str() +
                               std::string(figure_columns - figure.size(), ' ') +
                               std::string(figure);
  EXPECT_EQ(Columns(lines[line - 1], 2, 35), expected) << "left half";
  EXPECT_EQ(Columns(lines[line - 1], 41, 74), expected) << "right half";
}

TEST(AsciiBulletin, AFigureIsNeverCutAndTakesColumnsFromTheCaption) {
  for (const FigureRow& row : kFigureRows) {
    for (const std::int32_t value : FiguresAroundTheFieldWidths()) {
      // Names the row and the value, as the failing check sits in a helper shared by all
      // combinations.
      SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(value));
      BulletinFixture f = LongCaptions();
      row.set(f, value);
      const std::vector<std::string> lines = LinesOfFixedLength(Render(f));
      ExpectFigureInBothHalves(lines, row.line, row.figure_width, std::to_string(value));
    }
  }
  // Online time has its own loop because its figure is a ready-made text, which the integer
  // setters of the table cannot supply. "9999 t 59 min" just fills the 13 columns, and "10000 t 0
  // min" does too; "10000 t 47 min" is the first to need one more.
  for (const std::string_view time_text : TimeTextsAroundTheFieldWidth()) {
    SCOPED_TRACE("online time, " + std::string(time_text));
    BulletinFixture f = LongCaptions();
    f.stamp.total_time_text = time_text;
    f.stamp.period_time_text = time_text;
    const std::vector<std::string> lines = LinesOfFixedLength(Render(f));
    ExpectFigureInBothHalves(lines, 20, 13, time_text);
  }
}

TEST(AsciiBulletin, OnlyTheFigureThatDoesNotFitMovesIntoItsCaption) {
  BulletinFixture f = ExampleBulletin();
  f.totals.ranked_count = 1400658;
  // The difference is 1000000, so both halves have seven digits and take one column from the
  // caption. "All users" is short enough to lose only a blank.
  f.totals.ranked_count_at_reset = 400658;
  // The name has 29 characters and the value 11, which leaves 23 for the name and no blank between
  // them. The smallest value is written as a subtraction because 2147483648 does not fit a 32-bit
  // int.
  f.all_time_top[0] = {"Maria Elisabeth Kristiansen-O", -2147483647 - 1};
  f.stamp.total_time_text = "19786 t 14 min";
  f.stamp.period_time_text = "-35791394 t -8 min";
  const std::vector<std::string> lines = LinesOfFixedLength(Render(f));
  // The right half keeps its usual layout: widening the figure on the left must not shift its
  // neighbour.
  EXPECT_EQ(lines[4], " Maria Elisabeth Kristia-2147483648     Cora Cole                      410");
  EXPECT_EQ(lines[14],
            " All users                  1400658     All users                  1000000");
  EXPECT_EQ(lines[19],
            " Time on line        19786 t 14 min     Time on line    -35791394 t -8 min");
}

// The longest time texts, 19 characters, take six columns from their captions.
TEST(AsciiBulletin, TheLongestTimeTextsShowWhole) {
  // With 34 - 19 = 15 columns left, the 12-character caption still shows whole, followed by three
  // blanks.
  BulletinFixture f = ExampleBulletin();
  f.stamp.total_time_text = "-35791393 t -59 min";
  f.stamp.period_time_text = "-10000000 t -10 min";
  const std::vector<std::string> lines = LinesOfFixedLength(Render(f));
  EXPECT_EQ(lines[19],
            " Time on line   -35791393 t -59 min     Time on line   -10000000 t -10 min");
}

TEST(AsciiBulletin, ControlBytesInNamesShowAsQuestionMarks) {
  BulletinFixture f = ExampleBulletin();
  f.all_time_top[0].name = "Ann\r\nLee";
  f.period_top[0].name = "\x1b[2J\x1b[5mBlink";
  // The explicit length keeps the NUL and what follows it; built from the bare literal, the view
  // would end after "Nul".
  f.all_time_top[1].name = std::string_view("Nul\0Bel\aDel\x7f", 12);
  f.period_top[1].name = "Eof\x1a \x9B\x86";  // code-page letters stay as they are
  // The SysOp's own texts may hold control bytes on purpose; they stay byte for byte.
  f.texts[4] = "\x1b[1mAll users";
  // The length check matters here: a CR LF let through from a name would split its line in two.
  // Replacing one byte by one question mark also leaves the columns unmoved.
  const std::vector<std::string> lines = LinesOfFixedLength(Render(f));
  EXPECT_EQ(Columns(lines[4], 2, 29), "Ann??Lee" + std::string(20, ' '));
  EXPECT_EQ(Columns(lines[4], 41, 68), "?[2J?[5mBlink" + std::string(15, ' '));
  EXPECT_EQ(Columns(lines[5], 2, 29), "Nul?Bel?Del?" + std::string(16, ' '));
  EXPECT_EQ(Columns(lines[5], 41, 68), "Eof? \x9B\x86" + std::string(21, ' '));
  EXPECT_EQ(Columns(lines[14], 2, 14), "\x1b[1mAll users");
}

TEST(AsciiBulletin, FieldsCutAndAlignInTheirColumns) {
  // Line and columns count from 1 and both ends are included, so expected must be last_column -
  // first_column + 1 characters long.
  struct Case {
    const char* name;
    void (*apply)(BulletinFixture&);
    std::size_t line;
    std::size_t first_column;
    std::size_t last_column;
    std::string expected;
  };
  const std::string blanks28(28, ' ');
  // Centring works in the 34 columns from column 2: "abc" leaves 31 blanks, 15 before it and 16
  // after, and the blank in column 1 makes it 16 on both sides. The footer adds 26 characters to
  // its text, so 48 letters give exactly 74; from there the surplus is cut first at the right end,
  // then at the left.
  const Case cases[] = {
      {"place no user reached, left",
       [](BulletinFixture& f) {
         f.all_time_top = MakeTable({{"A", 2}, {"B", 1}});
       },
       7, 2, 35, blanks28 + "     0"},
      {"place no user reached, right",
       [](BulletinFixture& f) {
         f.period_top = MakeTable({{"A", 2}, {"B", 1}});
       },
       7, 41, 74, blanks28 + "     0"},
      {"six-digit value fills its field",
       [](BulletinFixture& f) { f.all_time_top[0].value = 123456; }, 5, 2, 35,
       "Alice Ames" + std::string(18, ' ') + "123456"},
      {"seven-digit value takes a column from the name",
       [](BulletinFixture& f) { f.all_time_top[0].value = 1234567; }, 5, 2, 35,
       "Alice Ames" + std::string(17, ' ') + "1234567"},
      {"seven-digit total takes a column from the caption",
       [](BulletinFixture& f) { f.totals.ranked_count = 1234567; }, 15, 29, 35, "1234567"},
      {"negative figure since the reset",
       [](BulletinFixture& f) {
         f.totals.ranked_count = 10;
         f.totals.ranked_count_at_reset = 15;
       },
       15, 69, 74, "    -5"},
      {"nine-character counter takes a column from the caption",
       [](BulletinFixture& f) { f.totals.counter_a = -12345678; }, 17, 2, 35,
       "Counter A" + std::string(16, ' ') + "-12345678"},
      {"counter difference wraps around",
       [](BulletinFixture& f) {
         // The smallest value less 1 wraps to 2147483647. Its ten digits take two columns beyond
         // the field of 8, leaving 24 for the caption.
         f.totals.counter_b = kMin32;
         f.totals.counter_b_at_reset = 1;
       },
       19, 41, 74, "Counter B" + std::string(15, ' ') + "2147483647"},
      {"name of 30 shows its first 28",
       [](BulletinFixture& f) { f.period_top[0].name = Letters(30); }, 5, 41, 68,
       Letters(28).str()},
      {"name of 29 shows its first 28",
       [](BulletinFixture& f) { f.all_time_top[9].name = Letters(29); }, 14, 2, 29,
       Letters(28).str()},
      {"short title centred, odd blank to the right",
       [](BulletinFixture& f) { f.texts[0] = "abc"; }, 2, 1, 35,
       std::string(16, ' ') + "abc" + std::string(16, ' ')},
      {"long title shows its first 34", [](BulletinFixture& f) { f.texts[0] = Letters(40); }, 2, 2,
       35, Letters(34).str()},
      {"caption cut to 25 before the reset date",
       [](BulletinFixture& f) { f.texts[1] = Letters(30); }, 2, 41, 75,
       Letters(25).str() + " 01/03/96 "},
      {"value heading right-aligned two columns past the figures",
       [](BulletinFixture& f) { f.texts[3] = "Sum"; }, 4, 63, 76, std::string(11, ' ') + "Sum"},
      {"name heading one column left of the names on the left only",
       [](BulletinFixture& f) { f.texts[2] = "Who"; }, 4, 1, 23, " Who" + std::string(19, ' ')},
      {"online-time caption and text", [](BulletinFixture&) {}, 20, 1, 35,
       " Time on line         9234 t 47 min"},
      {"footer of 74 fills the line", [](BulletinFixture& f) { f.texts[9] = Letters(48); }, 22, 1,
       74, " * " + Letters(48).str() + " 15/04/96 - 23:59:07 * "},
      {"footer of 75 loses its last character",
       [](BulletinFixture& f) { f.texts[9] = Letters(49); }, 22, 1, 74,
       " * " + Letters(49).str() + " 15/04/96 - 23:59:07 *"},
      {"footer of 76 loses one character at each end",
       [](BulletinFixture& f) { f.texts[9] = Letters(50); }, 22, 1, 74,
       "* " + Letters(50).str() + " 15/04/96 - 23:59:07 *"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BulletinFixture f = ExampleBulletin();
    c.apply(f);
    const std::vector<std::string> lines = SplitCrLf(Render(f));
    // Fatal, since the next line indexes without a check; a wrong count ends the whole test, later
    // cases included.
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(Columns(lines[c.line - 1], c.first_column, c.last_column), c.expected);
  }
}

}  // namespace
}  // namespace bulletin_test
