// The colour bulletin: the sample board byte for byte, colour sequences and line widths that never
// depend on the data, and how single fields cut and align.
#include "bulletin/ansi_bulletin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin_fixture.h"
#include "support/golden.h"

namespace bulletin_test {
namespace {

using bulletin::RenderAnsiBulletin;

std::string Render(const BulletinFixture& f) { return RenderAnsiBulletin(f.Content()); }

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

// The colour sequences in place, every visible character replaced by ".".
std::string Skeleton(std::string_view file) {
  std::string skeleton;
  while (!file.empty()) {
    std::size_t take = 1;
    if (file.front() == kEsc) {
      take = std::min(EscapeLength(file), file.size());
      skeleton.append(file.substr(0, take));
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

std::vector<std::string> VisibleLines(const BulletinFixture& f) {
  std::vector<std::string> lines = SplitCrLf(Render(f));
  for (std::string& line : lines) line = Visible(line);
  return lines;
}

TEST(AnsiBulletin, SampleBoardMatchesGolden) {
  const std::string file = Render(ExampleBulletin());
  EXPECT_EQ(file.size(), bulletin::kAnsiBulletinBytes);
  EXPECT_TRUE(support::MatchesGolden("ansi_example.ans", file));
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

TEST(AnsiBulletin, SequencesAndWidthsNeverDependOnTheData) {
  const std::string example_skeleton = Skeleton(Render(ExampleBulletin()));
  for (const Variant& variant : DataVariants()) {
    SCOPED_TRACE(variant.name);
    BulletinFixture f = ExampleBulletin();
    variant.apply(f);
    const std::string file = Render(f);
    EXPECT_EQ(file.size(), bulletin::kAnsiBulletinBytes);
    const std::string skeleton = Skeleton(file);
    if (skeleton != example_skeleton) {
      const auto differ =
          static_cast<std::size_t>(std::mismatch(skeleton.begin(), skeleton.end(),
                                                 example_skeleton.begin(), example_skeleton.end())
                                       .first -
                                   skeleton.begin());
      ADD_FAILURE() << "colour sequences moved at offset " << differ << ": "
                    << support::HexWindow(skeleton, differ) << " instead of "
                    << support::HexWindow(example_skeleton, differ);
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
      {"seven-digit all-time value keeps its first six",
       [](BulletinFixture& f) { f.all_time_top[0].value = 1234567; }, 4, 30, 35, "123456"},
      {"six-digit period value loses the blank after it",
       [](BulletinFixture& f) { f.period_top[0].value = 123456; }, 4, 69, 76, "123456 \xBA"},
      {"seven-digit period value loses its last digit",
       [](BulletinFixture& f) { f.period_top[0].value = 1234567; }, 4, 69, 76, "123456 \xBA"},
      {"seven-digit total keeps its first six",
       [](BulletinFixture& f) { f.totals.ranked_count = 1234567; }, 14, 30, 35, "123456"},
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
      {"14-character time text loses its last character",
       [](BulletinFixture& f) { f.stamp.total_time_text = "10234 t 47 min"; }, 19, 23, 35,
       "10234 t 47 mi"},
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
