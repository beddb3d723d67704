// The plain-text bulletin: the sample board byte for byte, fixed line lengths whatever the data,
// and how single fields cut, centre and align.
#include "bulletin/ascii_bulletin.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bulletin_fixture.h"
#include "support/golden.h"

namespace bulletin_test {
namespace {

using bulletin::RenderAsciiBulletin;

std::string Render(const BulletinFixture& f) { return RenderAsciiBulletin(f.Content()); }

TEST(AsciiBulletin, SampleBoardMatchesGolden) {
  const std::string file = Render(ExampleBulletin());
  EXPECT_EQ(file.size(), bulletin::kAsciiBulletinBytes);
  EXPECT_TRUE(support::MatchesGolden("ascii_example.txt", file));
}

TEST(AsciiBulletin, EveryLineKeepsItsLengthWhateverTheData) {
  // Empty first line, title, rule, headings, ten places, totals, rule, three counters, online
  // time, rule, footer.
  const std::vector<std::size_t> line_lengths = {0,  75, 75, 76, 74, 74, 74, 74, 74, 74, 74,
                                                 74, 74, 74, 74, 75, 74, 74, 74, 74, 75, 74};
  for (const Variant& variant : DataVariants()) {
    SCOPED_TRACE(variant.name);
    BulletinFixture f = ExampleBulletin();
    variant.apply(f);
    const std::string file = Render(f);
    EXPECT_EQ(file.size(), bulletin::kAsciiBulletinBytes);
    const std::vector<std::string> lines = SplitCrLf(file);
    ASSERT_EQ(lines.size(), line_lengths.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].size(), line_lengths[i]) << "line " << i + 1;
    }
  }
}

TEST(AsciiBulletin, FieldsCutAndAlignInTheirColumns) {
  struct Case {
    const char* name;
    void (*apply)(BulletinFixture&);
    std::size_t line;
    std::size_t first_column;
    std::size_t last_column;
    std::string expected;
  };
  const std::string blanks28(28, ' ');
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
      {"seven-digit value keeps its first six",
       [](BulletinFixture& f) { f.all_time_top[0].value = 1234567; }, 5, 30, 35, "123456"},
      {"seven-digit total keeps its first six",
       [](BulletinFixture& f) { f.totals.ranked_count = 1234567; }, 15, 30, 35, "123456"},
      {"negative figure since the reset",
       [](BulletinFixture& f) {
         f.totals.ranked_count = 10;
         f.totals.ranked_count_at_reset = 15;
       },
       15, 69, 74, "    -5"},
      {"nine-character counter keeps its first eight",
       [](BulletinFixture& f) { f.totals.counter_a = -12345678; }, 17, 28, 35, "-1234567"},
      {"counter difference wraps around",
       [](BulletinFixture& f) {
         f.totals.counter_b = kMin32;
         f.totals.counter_b_at_reset = 1;
       },
       19, 67, 74, "21474836"},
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
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(Columns(lines[c.line - 1], c.first_column, c.last_column), c.expected);
  }
}

}  // namespace
}  // namespace bulletin_test
