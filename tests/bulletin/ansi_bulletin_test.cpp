// SPDX-License-Identifier: MIT
// The colour bulletin: the sample board byte for byte, colour sequences and line widths that never
// depend on the data, and how single fields cut and align.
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
  return bulletin::RenderTopTenBulletins(f.Content()).ansi;
}

constexpr char kEsc = '\x1b';

// Length of the escape sequence at the start of `text`: ESC, "[", parameters, a final letter.
std::size_t EscapeLength(std::string_view text) {
  std::size_t end = 2;
  while (end < text.size() && !(text[end] >= '@' && text[end] <= '~')) ++end;
  return end + 1;
}

// The line as the caller's screen shows it, without the colour sequences.
std::string Visible(std::string_view line) {
  std::string visible;
  while (!line.empty()) {
    const std::size_t skip = line.front() == kEsc ? EscapeLength(line) : 1;
    if (line.front() != kEsc) visible += line.front();
    line.remove_prefix(std::min(skip, line.size()));
  }
  return visible;
}

constexpr std::string_view kBlue = "\x1b[1;34m";
constexpr std::string_view kCyan = "\x1b[1;36m";

// The colour sequences in place, every visible character replaced by ".". A figure too long for
// its field moves its colour sequence left with it; `figures_fixed` leaves those sequences out.
std::string Skeleton(std::string_view file, bool figures_fixed = false) {
  std::string skeleton;
  while (!file.empty()) {
    std::size_t take = 1;
    if (file.front() == kEsc) {
      take = std::min(EscapeLength(file), file.size());
      const std::string_view sequence = file.substr(0, take);
      // The footer line starts with cyan too, in the same place whatever the data.
      const bool figure_colour =
          (sequence == kBlue || sequence == kCyan) && !skeleton.empty() && skeleton.back() == '.';
      if (!(figures_fixed && figure_colour)) skeleton.append(sequence);
    } else if (file.substr(0, 2) == "\r\n") {
      take = 2;
      skeleton.append("\r\n");
    } else {
      skeleton += '.';
    }
    file.remove_prefix(take);
  }
  return skeleton;
}

// Only the colour sequences, in file order.
std::string Sequences(std::string_view file) {
  std::string skeleton = Skeleton(file);
  std::erase(skeleton, '.');
  return skeleton;
}

std::vector<std::string> VisibleLines(const BulletinFixture& f) {
  std::vector<std::string> lines = SplitCrLf(Render(f));
  for (std::string& line : lines) line = Visible(line);
  return lines;
}

TEST(AnsiBulletin, TheWorkedExampleByteForByte) {
  const std::string file = Render(ExampleBulletin());
  EXPECT_EQ(file.size(), bulletin::kAnsiBulletinBytes);
  EXPECT_TRUE(support::MatchesExample("ansi_example.ans", file));
}

TEST(AnsiBulletin, StartsByClearingTheScreenAndEndsWithResetAndLineEnd) {
  const std::string file = Render(ExampleBulletin());
  const std::string start = {27, 91, 50, 74, 27, 91, 49, 59, 51, 54, 59, 52, 53, 109};
  const std::string end = {27, 91, 48, 109, 13, 10};
  ASSERT_GE(file.size(), start.size() + end.size());
  // gtest prints the bytes escaped, never raw ESC.
  EXPECT_EQ(file.substr(0, start.size()), start);
  EXPECT_EQ(file.substr(file.size() - end.size()), end);
}

// The first offset at which two skeletons differ, shown in hex.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
  const auto differ = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first -
      actual.begin());
  return "offset " + std::to_string(differ) + ": " + support::HexWindow(actual, differ) +
         " instead of " + support::HexWindow(expected, differ);
}

TEST(AnsiBulletin, SequencesAndWidthsNeverDependOnTheData) {
  const std::string example = Render(ExampleBulletin());
  for (const Variant& variant : DataVariants()) {
    SCOPED_TRACE(variant.name);
    BulletinFixture f = ExampleBulletin();
    variant.apply(f);
    const std::string file = Render(f);
    EXPECT_EQ(file.size(), bulletin::kAnsiBulletinBytes);
    // The same sequences in the same order; all but the figures' colours in the same columns.
    const std::string sequences = Sequences(file);
    if (sequences != Sequences(example)) {
      ADD_FAILURE() << "other colour sequences at "
                    << FirstDifference(sequences, Sequences(example));
    }
    const std::string skeleton = Skeleton(file, true);
    if (skeleton != Skeleton(example, true)) {
      ADD_FAILURE() << "colour sequences moved at "
                    << FirstDifference(skeleton, Skeleton(example, true));
    }
    const std::vector<std::string> lines = VisibleLines(f);
    ASSERT_EQ(lines.size(), 21u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].size(), 76u) << "line " << i + 1;
    }
  }
}

TEST(AnsiBulletin, PlaceOneIsWhiteAndTheOthersYellowInBothHalves) {
  const std::vector<std::string> lines = SplitCrLf(Render(ExampleBulletin()));
  ASSERT_EQ(lines.size(), 21u);
  const auto count = [](std::string_view line, std::string_view colour) {
    std::size_t n = 0;
    for (std::size_t at = line.find(colour); at != std::string_view::npos;
         at = line.find(colour, at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(count(lines[3], "\x1b[1;37m"), 2u);
  EXPECT_EQ(count(lines[3], "\x1b[1;33m"), 0u);
  for (std::size_t line = 4; line <= 12; ++line) {
    SCOPED_TRACE(line + 1);
    EXPECT_EQ(count(lines[line], "\x1b[1;33m"), 2u);
    EXPECT_EQ(count(lines[line], "\x1b[1;37m"), 0u);
  }
}

// A row inside the box whose halves each hold a name or caption and a figure. The left half is
// columns 2 to 35, the right half columns 40 to 74, then the blank in column 75; a figure that
// fits its field ends two columns before the next vertical line.
struct FigureRow {
  const char* name;
  std::size_t line;
  std::size_t figure_width;
  std::string_view figure_colour;  // empty: the figure keeps the name's colour
  void (*set)(BulletinFixture&, std::int32_t value);
};

const FigureRow kFigureRows[] = {
    {"place 1", 4, 6, "",
     [](BulletinFixture& f, std::int32_t value) {
       f.all_time_top[0].value = value;
       f.period_top[0].value = value;
     }},
    {"place 10", 13, 6, "",
     [](BulletinFixture& f, std::int32_t value) {
       f.all_time_top[9].value = value;
       f.period_top[9].value = value;
     }},
    {"ranked totals", 14, 6, kCyan,
     [](BulletinFixture& f, std::int32_t value) {
       f.totals.ranked_count = value;
       f.totals.ranked_count_at_reset = 0;
     }},
    {"counter A", 16, 8, kBlue,
     [](BulletinFixture& f, std::int32_t value) {
       f.totals.counter_a = value;
       f.totals.counter_a_at_reset = 0;
     }},
    {"counter C", 17, 8, kBlue,
     [](BulletinFixture& f, std::int32_t value) {
       f.totals.counter_c = value;
       f.totals.counter_c_at_reset = 0;
     }},
    {"counter B", 18, 8, kBlue,
     [](BulletinFixture& f, std::int32_t value) {
       f.totals.counter_b = value;
       f.totals.counter_b_at_reset = 0;
     }},
};

// Both halves show the figure whole and the name or caption before it in the columns left over.
// On the right the blank after the figure is the first to go; the figure's colour sequence comes
// right before its field, wherever the caption ends.
void ExpectFigureInBothHalves(const std::string& file, std::size_t line, std::size_t figure_width,
                              std::string_view figure_colour, std::string_view figure) {
  EXPECT_EQ(file.size(), bulletin::kAnsiBulletinBytes);
  const std::vector<std::string> raw = SplitCrLf(file);
  ASSERT_EQ(raw.size(), 21u);
  for (const std::string& each : raw) EXPECT_EQ(Visible(each).size(), 76u);
  const std::string visible = Visible(raw[line - 1]);
  const std::size_t figure_columns = std::max(figure_width, figure.size());
  const std::size_t blanks = figure_columns - figure.size();

  const std::string left_caption = (" " + Letters(40).str()).substr(0, 34 - figure_columns);
  const std::string left_figure = std::string(blanks, ' ') + std::string(figure);
  EXPECT_EQ(Columns(visible, 2, 35), left_caption + left_figure) << "left half";
  EXPECT_NE(raw[line - 1].find(left_caption + std::string(figure_colour) + left_figure),
            std::string::npos)
      << "left figure's colour";

  const std::string right_caption = Letters(35 - figure_columns).str();
  const std::string right_figure =
      blanks == 0 ? std::string(figure) : std::string(blanks - 1, ' ') + std::string(figure) + " ";
  EXPECT_EQ(Columns(visible, 40, 76), right_caption + right_figure + " \xBA") << "right half";
  EXPECT_NE(raw[line - 1].find(right_caption + std::string(figure_colour) + right_figure),
            std::string::npos)
      << "right figure's colour";
}

TEST(AnsiBulletin, AFigureIsNeverCutAndTakesColumnsFromTheCaption) {
  for (const FigureRow& row : kFigureRows) {
    for (const std::int32_t value : FiguresAroundTheFieldWidths()) {
      SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(value));
      BulletinFixture f = LongCaptions();
      row.set(f, value);
      ExpectFigureInBothHalves(Render(f), row.line, row.figure_width, row.figure_colour,
                               std::to_string(value));
    }
  }
  for (const std::string_view time_text : TimeTextsAroundTheFieldWidth()) {
    SCOPED_TRACE("online time, " + std::string(time_text));
    BulletinFixture f = LongCaptions();
    f.stamp.total_time_text = time_text;
    f.stamp.period_time_text = time_text;
    ExpectFigureInBothHalves(Render(f), 19, 13, kBlue, time_text);
  }
}

TEST(AnsiBulletin, OnlyTheFigureThatDoesNotFitMovesIntoItsCaption) {
  BulletinFixture f = ExampleBulletin();
  f.totals.ranked_count = 1400658;
  f.totals.ranked_count_at_reset = 400658;
  f.all_time_top[0] = {"Maria Elisabeth Kristiansen-O", -2147483647 - 1};
  f.stamp.total_time_text = "19786 t 14 min";
  f.stamp.period_time_text = "-35791394 t -8 min";
  const std::vector<std::string> lines = VisibleLines(f);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(
      lines[3],
      "\xBA Maria Elisabeth Kristi-2147483648  \xBA Cora Cole                      410  \xBA");
  EXPECT_EQ(
      lines[13],
      "\xBA All users                 1400658  \xBA All users                   1000000 \xBA");
  EXPECT_EQ(
      lines[18],
      "\xBA Time on line       19786 t 14 min  \xBA Time on line     -35791394 t -8 min \xBA");
}

// The longest time texts, 19 characters, take six columns from their captions.
TEST(AnsiBulletin, TheLongestTimeTextsShowWhole) {
  BulletinFixture f = ExampleBulletin();
  f.stamp.total_time_text = "-35791393 t -59 min";
  f.stamp.period_time_text = "-10000000 t -10 min";
  const std::vector<std::string> lines = VisibleLines(f);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(
      lines[18],
      "\xBA Time on line  -35791393 t -59 min  \xBA Time on line    -10000000 t -10 min \xBA");
}

TEST(AnsiBulletin, ControlBytesInNamesShowAsQuestionMarks) {
  BulletinFixture f = ExampleBulletin();
  f.all_time_top[0].name = "Ann\r\nLee";
  f.period_top[0].name = "\x1b[2J\x1b[5mBlink";
  f.all_time_top[1].name = std::string_view("Nul\0Bel\aDel\x7f", 12);
  f.period_top[1].name = "Eof\x1a \x9B\x86";  // code-page letters stay as they are
  const std::string file = Render(f);
  EXPECT_EQ(file.size(), bulletin::kAnsiBulletinBytes);
  EXPECT_EQ(Skeleton(file), Skeleton(Render(ExampleBulletin())));
  const std::vector<std::string> lines = VisibleLines(f);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(Columns(lines[3], 2, 29), " Ann??Lee" + std::string(19, ' '));
  EXPECT_EQ(Columns(lines[3], 40, 68), "?[2J?[5mBlink" + std::string(16, ' '));
  EXPECT_EQ(Columns(lines[4], 2, 29), " Nul?Bel?Del?" + std::string(15, ' '));
  EXPECT_EQ(Columns(lines[4], 40, 68), "Eof? \x9B\x86" + std::string(22, ' '));
}

TEST(AnsiBulletin, LanguageLinesStayByteForByte) {
  // The SysOp may colour his own captions on purpose: a sequence there is his to write.
  BulletinFixture f = ExampleBulletin();
  f.texts[4] = "\x1b[5mAll users\x7f";
  EXPECT_NE(Render(f).find("\x1b[1;32m \x1b[5mAll users\x7f"), std::string::npos);
}

TEST(AnsiBulletin, FieldsCutAndAlignInTheirColumns) {
  struct Case {
    const char* name;
    void (*apply)(BulletinFixture&);
    std::size_t line;
    std::size_t first_column;
    std::size_t last_column;
    std::string expected;
  };
  const std::string shade23(23, '\xB1');
  const Case cases[] = {
      {"name of 30, left half shows 27",
       [](BulletinFixture& f) { f.all_time_top[0].name = Letters(30); }, 4, 2, 29,
       " " + Letters(27).str()},
      {"name of 30, right half shows 29",
       [](BulletinFixture& f) { f.period_top[0].name = Letters(30); }, 4, 40, 68,
       Letters(29).str()},
      {"seven-digit all-time value takes a column from the name",
       [](BulletinFixture& f) { f.all_time_top[0].value = 1234567; }, 4, 2, 35,
       " Alice Ames" + std::string(16, ' ') + "1234567"},
      {"six-digit period value loses the blank after it",
       [](BulletinFixture& f) { f.period_top[0].value = 123456; }, 4, 69, 76, "123456 \xBA"},
      {"seven-digit period value takes a column from the name",
       [](BulletinFixture& f) { f.period_top[0].value = 1234567; }, 4, 40, 76,
       "Cora Cole" + std::string(19, ' ') + "1234567 \xBA"},
      {"seven-digit total takes a column from the caption",
       [](BulletinFixture& f) { f.totals.ranked_count = 1234567; }, 14, 29, 35, "1234567"},
      {"negative figure since the reset",
       [](BulletinFixture& f) {
         f.totals.ranked_count = 10;
         f.totals.ranked_count_at_reset = 15;
       },
       14, 69, 76, "   -5  \xBA"},
      {"counter rows hold eight on the left",
       [](BulletinFixture& f) { f.totals.counter_a = 12345678; }, 16, 28, 35, "12345678"},
      {"counter rows hold seven and the blank on the right",
       [](BulletinFixture& f) {
         f.totals.counter_b = 1234567;
         f.totals.counter_b_at_reset = 0;
       },
       18, 67, 76, "1234567  \xBA"},
      {"14-character time text takes a column from the caption",
       [](BulletinFixture& f) { f.stamp.total_time_text = "10234 t 47 min"; }, 19, 1, 35,
       "\xBA Time on line       10234 t 47 min"},
      {"place no user reached shows blanks and 0",
       [](BulletinFixture& f) {
         f.period_top = MakeTable({{"A", 2}, {"B", 1}});
       },
       6, 39, 76, " " + std::string(29, ' ') + "    0  \xBA"},
      {"footer of four characters has 23 shades on each side", [](BulletinFixture&) {}, 21, 1, 76,
       shade23 + " * Made 15/04/96 - 23:59:07 * " + shade23},
      {"L10 of 50 fills the footer exactly", [](BulletinFixture& f) { f.texts[9] = Letters(50); },
       21, 1, 76, " * " + Letters(50).str() + " 15/04/96 - 23:59:07 * "},
      {"L10 of 52 loses one character at each end",
       [](BulletinFixture& f) { f.texts[9] = Letters(52); }, 21, 1, 76,
       "* " + Letters(52).str() + " 15/04/96 - 23:59:07 *"},
      {"title gets a leading blank and is cut to 35",
       [](BulletinFixture& f) { f.texts[0] = Letters(40); }, 1, 1, 35, " " + Letters(34).str()},
      {"caption cut to 25 before the reset date",
       [](BulletinFixture& f) { f.texts[1] = Letters(30); }, 1, 36, 76,
       "     " + Letters(25).str() + " 01/03/96  "},
      {"name heading 19 left, 21 right", [](BulletinFixture& f) { f.texts[2] = Letters(30); }, 3, 1,
       61,
       "\xBA " + Letters(19).str() + "  " + "         Count" + "\xBA " + Letters(21).str() + " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BulletinFixture f = ExampleBulletin();
    c.apply(f);
    const std::vector<std::string> lines = VisibleLines(f);
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(Columns(lines[c.line - 1], c.first_column, c.last_column), c.expected);
  }
}

}  // namespace
}  // namespace bulletin_test
