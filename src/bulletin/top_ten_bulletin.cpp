// SPDX-License-Identifier: MIT
// The rows of the TOP-10 bulletin and the widths of their fields, for both skins.
#include "bulletin/top_ten_bulletin.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/ansi_bulletin.h"
#include "bulletin/ascii_bulletin.h"
#include "textutil/fixed_width.h"
#include "textutil/text.h"

namespace bulletin {
namespace {

using textutil::IntToText;
using textutil::Join;
using textutil::LeftStr;

// Every data half is 34 columns wide: a name or caption, then its figure.
constexpr FieldWidths kPlaceRow{28, 6};
constexpr FieldWidths kCounterRow{26, 8};
constexpr FieldWidths kTimeRow{21, 13};
static_assert(kPlaceRow.caption + kPlaceRow.figure == 34);
static_assert(kCounterRow.caption + kCounterRow.figure == 34);
static_assert(kTimeRow.caption + kTimeRow.figure == 34);

// The title's texts are cut to these before they are centred: L1, and L2 before the reset date
// joins it. The fields they are centred in are a half wide, the right one a column more.
constexpr std::uint8_t kTitleCut = 35;
constexpr std::uint8_t kSinceCut = 25;
constexpr std::uint8_t kLeftTitleWidth = 34;
constexpr std::uint8_t kRightTitleWidth = 35;
// The headings, L3 for the names and L4 for the figures: L4 ends two columns past the figures
// under it, so the left names' caption keeps a column less than the right one.
constexpr std::uint8_t kLeftNameHeadingWidth = 20;
constexpr std::uint8_t kLeftHeadingGap = 2;
constexpr std::uint8_t kRightNameHeadingWidth = 21;
constexpr std::uint8_t kRightHeadingGap = 1;
constexpr std::uint8_t kFigureHeadingWidth = 14;
// The footer is centred across both halves and the columns between them.
constexpr std::uint8_t kFooterWidth = 74;

// Line k of the language file, L1 to L10.
std::string_view L(const BulletinContent& content, std::size_t k) {
  return content.texts[k - 1].view();
}

// A user chooses his own name, and nobody checks it for control bytes: a CR, LF or Ctrl-Z would
// break the bulletin's lines or end a caller's download, an ESC would drive every caller's
// terminal. Each such byte is shown as "?", so the name keeps its length.
model::TopName ShownName(const model::TopName& name) {
  std::string shown(name.view());
  for (char& c : shown) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) c = '?';
  }
  return model::TopName(shown);
}

// A caption with the all-time figure on the left and the figure since the reset on the right.
Row FigureRow(RowKind kind, std::string_view caption, std::string_view all_time,
              std::string_view since_reset, FieldWidths widths) {
  return {.kind = kind,
          .left = DataHalf(caption, all_time, widths),
          .right = DataHalf(caption, since_reset, widths)};
}

Row CounterRow(std::string_view caption, std::int32_t total, std::int32_t at_reset) {
  return FigureRow(RowKind::kCounter, caption, IntToText(total),
                   IntToText(model::WrappingSub(total, at_reset)), kCounterRow);
}

}  // namespace

RowPlan PlanTopTenBulletin(const BulletinContent& content) {
  const ReportStamp& stamp = content.stamp;
  const model::Totals& totals = content.totals;
  RowPlan plan;
  std::vector<Row>& rows = plan.rows;
  const auto shown = [&content](std::int32_t value) {
    return IntToText(model::ShownValue(content.counter, value));
  };

  rows.push_back(
      {.kind = RowKind::kTitle,
       .left = {.caption = {LeftStr(L(content, 1), kTitleCut), kLeftTitleWidth}},
       .right = {.caption = {Join(LeftStr(L(content, 2), kSinceCut), " ", stamp.reset_date_text),
                             kRightTitleWidth}}});
  rows.push_back({.kind = RowKind::kTopRule});
  rows.push_back({.kind = RowKind::kHeading,
                  .left = {.caption = {L(content, 3), kLeftNameHeadingWidth},
                           .gap = kLeftHeadingGap,
                           .figure = {L(content, 4), kFigureHeadingWidth}},
                  .right = {.caption = {L(content, 3), kRightNameHeadingWidth},
                            .gap = kRightHeadingGap,
                            .figure = {L(content, 4), kFigureHeadingWidth}}});

  const auto place_figure = [&](const model::TopPlace& place) {
    const bool empty = place.name.size() == 0 && place.value == 0;
    return empty && content.blank_empty_places ? decltype(shown(0)){} : shown(place.value);
  };
  for (std::size_t place = 0; place < model::kTopPlaces; ++place) {
    const model::TopPlace& all_time = content.all_time_top[place];
    const model::TopPlace& period = content.period_top[place];
    rows.push_back({.kind = RowKind::kPlace,
                    .place = static_cast<std::uint8_t>(place + 1),
                    .left = DataHalf(ShownName(all_time.name), place_figure(all_time), kPlaceRow),
                    .right = DataHalf(ShownName(period.name), place_figure(period), kPlaceRow)});
  }
  const model::CounterFields ranked = model::FieldsOf(content.counter);
  rows.push_back(FigureRow(RowKind::kTableTotal, L(content, 5), shown(totals.*ranked.value),
                           shown(model::WrappingSub(totals.*ranked.value, totals.*ranked.at_reset)),
                           kPlaceRow));
  rows.push_back({.kind = RowKind::kMiddleRule});

  // The online-time row comes last although its caption is L7.
  rows.push_back(CounterRow(L(content, 6), totals.counter_a, totals.counter_a_at_reset));
  rows.push_back(CounterRow(L(content, 8), totals.counter_c, totals.counter_c_at_reset));
  rows.push_back(CounterRow(L(content, 9), totals.counter_b, totals.counter_b_at_reset));
  rows.push_back(FigureRow(RowKind::kOnlineTime, L(content, 7), stamp.total_time_text,
                           stamp.period_time_text, kTimeRow));
  rows.push_back({.kind = RowKind::kBottomRule});

  rows.push_back({.kind = RowKind::kFooter,
                  .left = {.caption = {Join(" * ", L(content, 10), " ", stamp.today_text, " - ",
                                            stamp.now_text, " * "),
                                       kFooterWidth}}});
  return plan;
}

TopTenBulletins RenderTopTenBulletins(const BulletinContent& content) {
  const RowPlan plan = PlanTopTenBulletin(content);
  TopTenBulletins bulletins{.ascii = RenderAscii(plan), .ansi = RenderAnsi(plan)};
  // Callers may rely on the sizes; a change of layout that moves them shows here first.
  assert(bulletins.ascii.size() == kAsciiBulletinBytes);
  assert(bulletins.ansi.size() == kAnsiBulletinBytes);
  return bulletins;
}

}  // namespace bulletin
