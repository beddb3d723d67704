// SPDX-License-Identifier: MIT
// The colour skin. Every colour sequence is written in full where the layout puts one, even when
// that colour is already in effect, so the byte count never depends on data.
#include "bulletin/ansi_bulletin.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bulletin/internal/line_building.h"
#include "textutil/fixed_width.h"
#include "textutil/text.h"

namespace bulletin {
namespace {

using internal::Blanks;
using internal::Put;
using internal::PutLine;
using textutil::Center;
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

// The box's halves inside its vertical lines. The right half opens with a blank.
constexpr std::uint8_t kLeftInside = 36;
constexpr std::uint8_t kRightInside = 37;
constexpr std::uint8_t kBoxWidth = 1 + kLeftInside + 1 + kRightInside + 1;
// The colour page's title halves, and the right half's captions in rows of figures, start a
// column further left than the plain page's, and its footer is two columns wider: the box's
// lines stand where the plain page has blanks.
constexpr std::uint8_t kBoxColumn = 1;

std::size_t Columns(const RowHalf& half) {
  return std::size_t{half.caption.width} + half.gap + half.figure.width;
}

// A border line: left end, the left half's double lines, the middle joint, the right half's,
// right end.
void PutBorder(std::string& out, std::string_view opening, char left, char middle, char right) {
  PutLine(out, opening, std::string_view(&left, 1), RepeatChar(kLeftInside, kHorizontal),
          std::string_view(&middle, 1), RepeatChar(kRightInside, kHorizontal),
          std::string_view(&right, 1));
}

// How a row inside the box is coloured.
struct RowStyle {
  std::string_view opening;  // before the first vertical line
  std::string_view caption_colour;
  std::string_view figure_colour;  // empty: the figure keeps the caption colour
};

// A caption and a figure per half. The left caption starts with a blank inside its field. In a
// row of figures the right caption takes the box's column, and the figure carries a blank inside
// its field, so both figures end two columns before the next vertical line; a figure too long
// for its field drops that blank first, then takes columns from the caption. The figure colour
// stays right before the figure wherever the caption ends. Blanks fill each half up to the box's
// next line.
void PutBoxRow(std::string& out, const RowStyle& style, const Row& row) {
  const bool figures = row.kind != RowKind::kHeading;
  const RowHalf& left = row.left;
  const RowHalf& right = row.right;
  const std::uint8_t right_extra = figures ? kBoxColumn : 0;
  const auto right_caption_width = static_cast<std::uint8_t>(right.caption.width + right_extra);
  const std::size_t left_columns = std::min<std::size_t>(Columns(left), kLeftInside);
  const std::size_t right_columns =
      std::min<std::size_t>(1 + Columns(right) + right_extra, kRightInside);
  PutLine(out, style.opening, kVertical, style.caption_colour,
          PadRight(Join(" ", left.caption.text), left.caption.width, ' '), Blanks(left.gap),
          style.figure_colour, PadLeft(left.figure.text, left.figure.width, ' '), kFrame,
          Blanks(kLeftInside - left_columns), kVertical, " ", style.caption_colour,
          PadRight(right.caption.text, right_caption_width, ' '), Blanks(right.gap),
          style.figure_colour,
          PadLeft(Join(right.figure.text, figures ? " " : ""), right.figure.width, ' '),
          Blanks(kRightInside - right_columns), kFrame, kVertical);
}

RowStyle StyleOf(const Row& row) {
  switch (row.kind) {
    case RowKind::kHeading: return {"", kRed, ""};
    // Place 1 stands out in white; only its line reopens the frame colour first.
    case RowKind::kPlace:
      return row.place == 1 ? RowStyle{kFrame, kWhite, ""} : RowStyle{"", kYellow, ""};
    case RowKind::kTableTotal: return {"", kGreen, kCyan};
    default: break;
  }
  return {"", kMagenta, kBlue};  // the counters and the online time
}

void PutTitle(std::string& out, const Row& row) {
  // The title colour is still in effect at the end of the line.
  const std::uint8_t left_width = static_cast<std::uint8_t>(row.left.caption.width + kBoxColumn);
  const std::uint8_t right_width = static_cast<std::uint8_t>(row.right.caption.width + kBoxColumn);
  // The right title stands over the right half's captions, which start after the middle line and
  // its blank.
  const std::size_t right_start = 1 + kLeftInside + 1 + 1;
  PutLine(out, kTitle, Center(Join(" ", row.left.caption.text), left_width, ' '),
          Blanks(right_start - std::min<std::size_t>(left_width, right_start)),
          Center(row.right.caption.text, right_width, ' '),
          Blanks(kBoxWidth - std::min<std::size_t>(right_start + right_width, kBoxWidth)));
}

void PutRow(std::string& out, const Row& row) {
  switch (row.kind) {
    case RowKind::kTitle: PutTitle(out, row); return;
    case RowKind::kTopRule: PutBorder(out, kFrame, kTopLeft, kTeeDown, kTopRight); return;
    case RowKind::kMiddleRule: PutBorder(out, "", kTeeRight, kCross, kTeeLeft); return;
    case RowKind::kBottomRule: PutBorder(out, "", kBottomLeft, kTeeUp, kBottomRight); return;
    case RowKind::kHeading:
    case RowKind::kPlace:
    case RowKind::kTableTotal:
    case RowKind::kCounter:
    case RowKind::kOnlineTime: PutBoxRow(out, StyleOf(row), row); return;
    case RowKind::kFooter:
      PutLine(out, kCyan,
              Center(row.left.caption.text,
                     static_cast<std::uint8_t>(row.left.caption.width + 2 * kBoxColumn), kShade),
              kReset);
      return;
  }
}

}  // namespace

std::string RenderAnsi(const RowPlan& plan) {
  std::string out;
  Put(out, kClear);  // the first thing on the caller's screen
  for (const Row& row : plan.rows) PutRow(out, row);
  return out;
}

}  // namespace bulletin
