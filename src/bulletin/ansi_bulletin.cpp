// Rendering of the colour bulletin. Every colour sequence is written in full where the layout
// puts one, even when that colour is already in effect, so the byte count never depends on data.
#include "bulletin/ansi_bulletin.h"

#include <cstdint>
#include <string_view>

#include "bulletin/internal/line_building.h"
#include "textutil/fixed_width.h"
#include "textutil/text.h"

namespace bulletin {
namespace {

using internal::kCounterRow;
using internal::kFigureHeadingWidth;
using internal::kPlaceRow;
using internal::kSinceCut;
using internal::kTimeRow;
using internal::kTitleCut;
using internal::L;
using internal::Put;
using internal::PutLine;
using textutil::Center;
using textutil::IntToText;
using textutil::Join;
using textutil::PadLeft;
using textutil::PadRight;
using textutil::RepeatChar;

constexpr std::string_view kClear = "\x1b[2J";
constexpr std::string_view kTitle = "\x1b[1;36;45m";  // bright cyan on magenta
constexpr std::string_view kFrame = "\x1b[0;37m";     // attributes off, white on black
constexpr std::string_view kRed = "\x1b[1;31m";
constexpr std::string_view kGreen = "\x1b[1;32m";
constexpr std::string_view kYellow = "\x1b[1;33m";
constexpr std::string_view kBlue = "\x1b[1;34m";
constexpr std::string_view kMagenta = "\x1b[1;35m";
constexpr std::string_view kCyan = "\x1b[1;36m";
constexpr std::string_view kWhite = "\x1b[1;37m";
constexpr std::string_view kReset = "\x1b[0m";

// Code-page-865 box characters, one byte each, as the viewer shows them.
constexpr char kHorizontal = '\xCD';            // ═
constexpr char kTopLeft = '\xC9';               // ╔
constexpr char kTopRight = '\xBB';              // ╗
constexpr char kBottomLeft = '\xC8';            // ╚
constexpr char kBottomRight = '\xBC';           // ╝
constexpr char kTeeDown = '\xCB';               // ╦
constexpr char kTeeUp = '\xCA';                 // ╩
constexpr char kTeeRight = '\xCC';              // ╠
constexpr char kTeeLeft = '\xB9';               // ╣
constexpr char kCross = '\xCE';                 // ╬
constexpr char kShade = '\xB1';                 // ▒
constexpr std::string_view kVertical = "\xBA";  // ║

// Closes the left half and opens the right: two blanks, the middle line, a blank.
constexpr std::string_view kMiddle = "  \xBA ";

// The box's halves inside its vertical lines; the footer below it is centred in the box's
// whole width.
constexpr std::uint8_t kLeftInside = 36;
constexpr std::uint8_t kRightInside = 37;
constexpr std::uint8_t kBoxWidth = 1 + kLeftInside + 1 + kRightInside + 1;
// The title's halves are centred in these, above the box's halves.
constexpr std::uint8_t kLeftTitleWidth = 35;
constexpr std::uint8_t kRightTitleWidth = 36;
// The heading row's fields for L3, the names' caption: the left one starts with a blank.
constexpr std::uint8_t kLeftNameHeadingWidth = 20;
constexpr std::uint8_t kRightNameHeadingWidth = 21;

// A border line: left end, the left half's double lines, the middle joint, the right half's,
// right end.
void PutBorder(std::string& out, std::string_view opening, char left, char middle, char right) {
  PutLine(out, opening, std::string_view(&left, 1), RepeatChar(kLeftInside, kHorizontal),
          std::string_view(&middle, 1), RepeatChar(kRightInside, kHorizontal),
          std::string_view(&right, 1));
}

// How one row inside the box is coloured and how wide its fields are. The right caption is one
// column wider than the left, whose field starts with a blank instead.
struct RowStyle {
  std::string_view caption_colour;
  std::string_view figure_colour;  // empty: the figure keeps the caption colour
  internal::FieldWidths widths;    // of the left half
};

// A caption and a figure per half. The right figure carries a blank inside its field, so both
// figures end two columns before the next vertical line; a figure too long for its field drops
// that blank first, then takes columns from the caption. The figure colour stays right before
// the figure wherever the caption ends.
void PutRow(std::string& out, const RowStyle& style, std::string_view opening,
            std::string_view left_caption, std::string_view left_figure,
            std::string_view right_caption, std::string_view right_figure) {
  const auto right_caption_width = static_cast<std::uint8_t>(style.widths.caption + 1);
  const internal::FieldWidths left =
      internal::FitFigure(style.widths.caption, style.widths.figure, left_figure.size());
  const internal::FieldWidths right =
      internal::FitFigure(right_caption_width, style.widths.figure, right_figure.size());
  PutLine(out, opening, kVertical, style.caption_colour,
          PadRight(Join(" ", left_caption), left.caption, ' '), style.figure_colour,
          PadLeft(left_figure, left.figure, ' '), kFrame, kMiddle, style.caption_colour,
          PadRight(right_caption, right.caption, ' '), style.figure_colour,
          PadLeft(Join(right_figure, " "), right.figure, ' '), " ", kFrame, kVertical);
}

void PutCounterRow(std::string& out, std::string_view caption, std::int32_t total,
                   std::int32_t at_reset) {
  PutRow(out, RowStyle{kMagenta, kBlue, kCounterRow}, "", caption, IntToText(total), caption,
         IntToText(model::WrappingSub(total, at_reset)));
}

}  // namespace

std::string RenderAnsiBulletin(const BulletinContent& content) {
  const ReportStamp& stamp = content.stamp;
  const model::Totals& totals = content.totals;
  std::string out;
  out.reserve(kAnsiBulletinBytes);

  // The title colour is still in effect at the end of the first line.
  PutLine(out, kClear, kTitle,
          Center(textutil::LeftStr(Join(" ", L(content, 1)), kTitleCut), kLeftTitleWidth, ' '),
          "    ",
          Center(Join(textutil::LeftStr(L(content, 2), kSinceCut), " ", stamp.reset_date_text),
                 kRightTitleWidth, ' '),
          " ");
  PutBorder(out, kFrame, kTopLeft, kTeeDown, kTopRight);

  PutLine(out, kVertical, kRed, PadRight(Join(" ", L(content, 3)), kLeftNameHeadingWidth, ' '),
          "  ", PadLeft(L(content, 4), kFigureHeadingWidth, ' '), kFrame, kVertical, " ", kRed,
          PadRight(L(content, 3), kRightNameHeadingWidth, ' '), " ",
          PadLeft(L(content, 4), kFigureHeadingWidth, ' '), kFrame, kVertical);

  for (std::size_t place = 0; place < kTablePlaces; ++place) {
    const TablePlace& all_time = content.all_time_top[place];
    const TablePlace& period = content.period_top[place];
    // Place 1 stands out in white; only its line reopens the frame colour first.
    const bool first = place == 0;
    PutRow(out, RowStyle{first ? kWhite : kYellow, "", kPlaceRow}, first ? kFrame : "",
           internal::ShownName(all_time.name), IntToText(all_time.value),
           internal::ShownName(period.name), IntToText(period.value));
  }
  PutRow(out, RowStyle{kGreen, kCyan, kPlaceRow}, "", L(content, 5), IntToText(totals.ranked_count),
         L(content, 5),
         IntToText(model::WrappingSub(totals.ranked_count, totals.ranked_count_at_reset)));
  PutBorder(out, "", kTeeRight, kCross, kTeeLeft);

  // The online-time row comes last although its caption is L7.
  PutCounterRow(out, L(content, 6), totals.counter_a, totals.counter_a_at_reset);
  PutCounterRow(out, L(content, 8), totals.counter_c, totals.counter_c_at_reset);
  PutCounterRow(out, L(content, 9), totals.counter_b, totals.counter_b_at_reset);
  PutRow(out, RowStyle{kMagenta, kBlue, kTimeRow}, "", L(content, 7), stamp.total_time_text,
         L(content, 7), stamp.period_time_text);
  PutBorder(out, "", kBottomLeft, kTeeUp, kBottomRight);

  PutLine(out, kCyan,
          Center(Join(" * ", L(content, 10), " ", stamp.today_text, " - ", stamp.now_text, " * "),
                 kBoxWidth, kShade),
          kReset);
  return out;
}

}  // namespace bulletin
