// SPDX-License-Identifier: MIT
// Row plans in the skins: a skin draws each row by its kind alone, so a plan of other rows in
// another order, as a new kind of bulletin has, is drawn with the same lines.
#include "bulletin/row_plan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/ansi_bulletin.h"
#include "bulletin/ascii_bulletin.h"
#include "bulletin/top_ten_bulletin.h"
#include "bulletin_fixture.h"

namespace bulletin_test {
namespace {

using bulletin::Row;
using bulletin::RowPlan;

constexpr std::string_view kClear = "\x1b[2J";

// One line per row: the plain page's empty first line and the colour page's clear, which open
// the page whatever its rows, are taken off.
std::vector<std::string> AsciiRowLines(const RowPlan& plan) {
  std::vector<std::string> lines = SplitCrLf(bulletin::RenderAscii(plan));
  EXPECT_FALSE(lines.empty());
  if (!lines.empty()) {
    EXPECT_EQ(lines.front(), "");
    lines.erase(lines.begin());
  }
  return lines;
}

std::vector<std::string> AnsiRowLines(const RowPlan& plan) {
  const std::string page = bulletin::RenderAnsi(plan);
  EXPECT_EQ(page.substr(0, kClear.size()), kClear);
  return SplitCrLf(std::string_view(page).substr(kClear.size()));
}

// The rows of `plan` at `indexes`, in that order.
RowPlan Pick(const RowPlan& plan, const std::vector<std::size_t>& indexes) {
  RowPlan picked;
  for (const std::size_t index : indexes) picked.rows.push_back(plan.rows.at(index));
  return picked;
}

TEST(RowPlan, EachRowIsDrawnAsInTheTopTenBulletinWhateverRowsSurroundIt) {
  const BulletinFixture f = ExampleBulletin();
  const RowPlan top_ten = bulletin::PlanTopTenBulletin(f.Content());
  ASSERT_EQ(top_ten.rows.size(), 21U);
  const std::vector<std::string> ascii = AsciiRowLines(top_ten);
  const std::vector<std::string> ansi = AnsiRowLines(top_ten);
  ASSERT_EQ(ascii.size(), top_ten.rows.size());
  ASSERT_EQ(ansi.size(), top_ten.rows.size());

  // Indexes into the TOP-10 plan: 0 title, 1 top rule, 2 headings, 3 to 12 places 1 to 10,
  // 13 ranked total, 14 middle rule, 15 to 17 counters, 18 online time, 19 bottom rule, 20 footer.
  struct Case {
    const char* name;
    std::vector<std::size_t> rows;
  };
  const Case cases[] = {
      {"a TOP-3 table without counters", {0, 1, 2, 3, 4, 5, 13, 19, 20}},
      {"counters alone", {1, 15, 16, 17, 18, 19}},
      {"places in another order, place 1 last", {1, 2, 7, 4, 3, 14, 12, 19}},
      {"the footer first", {20, 0, 1, 18, 19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RowPlan plan = Pick(top_ten, c.rows);
    const std::vector<std::string> ascii_lines = AsciiRowLines(plan);
    const std::vector<std::string> ansi_lines = AnsiRowLines(plan);
    ASSERT_EQ(ascii_lines.size(), c.rows.size());
    ASSERT_EQ(ansi_lines.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(c.rows[i]));
      EXPECT_EQ(ascii_lines[i], ascii[c.rows[i]]);
      EXPECT_EQ(ansi_lines[i], ansi[c.rows[i]]);
    }
  }
}

}  // namespace
}  // namespace bulletin_test
