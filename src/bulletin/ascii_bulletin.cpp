// SPDX-License-Identifier: MIT
// The plain-text skin: every field filled with blanks, so each kind of row has one length
// whatever the names, figures and language lines.
#include "bulletin/ascii_bulletin.h"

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
using internal::PutLine;
using textutil::Center;
using textutil::PadLeft;
using textutil::PadRight;
using textutil::RepeatChar;

// A line with two halves starts with a blank, and its right half starts in this column.
constexpr std::size_t kRightHalfColumn = 41;
// The rules, after a blank, are this wide.
constexpr std::uint8_t kRuleWidth = 74;

std::string Half(const RowHalf& half) {
  return std::string(PadRight(half.caption.text, half.caption.width, ' ')) + Blanks(half.gap) +
         std::string(PadLeft(half.figure.text, half.figure.width, ' '));
}

void PutHalves(std::string& out, std::string_view left, std::string_view right) {
  const std::size_t used = std::min(1 + left.size(), kRightHalfColumn - 1);
  PutLine(out, " ", left, Blanks(kRightHalfColumn - 1 - used), right);
}

void PutRule(std::string& out, char character) {
  PutLine(out, " ", RepeatChar(kRuleWidth, character));
}

void PutRow(std::string& out, const Row& row) {
  switch (row.kind) {
    case RowKind::kTitle:
      PutHalves(out, Center(row.left.caption.text, row.left.caption.width, ' '),
                Center(row.right.caption.text, row.right.caption.width, ' '));
      return;
    case RowKind::kTopRule: PutRule(out, '-'); return;
    case RowKind::kMiddleRule:
    case RowKind::kBottomRule: PutRule(out, '='); return;
    case RowKind::kHeading:
    case RowKind::kPlace:
    case RowKind::kTableTotal:
    case RowKind::kCounter:
    case RowKind::kOnlineTime: PutHalves(out, Half(row.left), Half(row.right)); return;
    case RowKind::kFooter:
      PutLine(out, Center(row.left.caption.text, row.left.caption.width, ' '));
      return;
  }
}

}  // namespace

std::string RenderAscii(const RowPlan& plan) {
  std::string out;
  PutLine(out);  // the page opens with an empty line
  for (const Row& row : plan.rows) PutRow(out, row);
  return out;
}

}  // namespace bulletin
