// Rendering of the plain-text bulletin: fixed-width fields filled with blanks, so every line has
// the same length whatever the names, figures and language lines.
#include "bulletin/ascii_bulletin.h"

#include <cstdint>
#include <string_view>

#include "bulletin/internal/line_building.h"
#include "textutil/fixed_width.h"
#include "textutil/text.h"

namespace bulletin {
namespace {

using internal::L;
using internal::Put;
using internal::PutLine;
using textutil::Center;
using textutil::IntToText;
using textutil::Join;
using textutil::PadLeft;
using textutil::PadRight;
using textutil::RepeatChar;

using internal::kCounterRow;
using internal::kFigureHeadingWidth;
using internal::kPlaceRow;
using internal::kSinceCut;
using internal::kTimeRow;
using internal::kTitleCut;

// The right half is separated from the left by five blanks on every data line.
constexpr std::string_view kGutter = "     ";
// The rules after a blank, and the footer centred, are this wide.
constexpr std::uint8_t kRuleWidth = 74;
// The title's halves are centred in these; the left one starts after a blank.
constexpr std::uint8_t kLeftTitleWidth = 34;
constexpr std::uint8_t kRightTitleWidth = 35;
// The heading row's field for L3, the names' caption, in both halves.
constexpr std::uint8_t kNameHeadingWidth = 21;

void PutRule(std::string& out, char character) {
  PutLine(out, " ", RepeatChar(kRuleWidth, character));
}

// One half of a data line: a name or caption left-justified, then its figure right-justified.
void PutHalf(std::string& out, std::string_view caption, std::uint8_t caption_width,
             std::string_view figure, std::uint8_t figure_width) {
  const internal::FieldWidths widths =
      internal::FitFigure(caption_width, figure_width, figure.size());
  Put(out, PadRight(caption, widths.caption, ' '), PadLeft(figure, widths.figure, ' '));
}

// A name or caption and a figure in the fields of `widths`, for both halves.
void PutDataLine(std::string& out, internal::FieldWidths widths, std::string_view left_caption,
                 std::string_view left_figure, std::string_view right_caption,
                 std::string_view right_figure) {
  Put(out, " ");
  PutHalf(out, left_caption, widths.caption, left_figure, widths.figure);
  Put(out, kGutter);
  PutHalf(out, right_caption, widths.caption, right_figure, widths.figure);
  PutLine(out);
}

void PutCounterLine(std::string& out, std::string_view caption, std::int32_t total,
                    std::int32_t at_reset) {
  PutDataLine(out, kCounterRow, caption, IntToText(total), caption,
              IntToText(model::WrappingSub(total, at_reset)));
}

}  // namespace

std::string RenderAsciiBulletin(const BulletinContent& content) {
  const ReportStamp& stamp = content.stamp;
  const model::Totals& totals = content.totals;
  std::string out;
  out.reserve(kAsciiBulletinBytes);

  PutLine(out);
  PutLine(out, " ", Center(textutil::LeftStr(L(content, 1), kTitleCut), kLeftTitleWidth, ' '),
          kGutter,
          Center(Join(textutil::LeftStr(L(content, 2), kSinceCut), " ", stamp.reset_date_text),
                 kRightTitleWidth, ' '));
  PutRule(out, '-');
  PutLine(out, PadRight(Join(" ", L(content, 3)), kNameHeadingWidth, ' '), "  ",
          PadLeft(L(content, 4), kFigureHeadingWidth, ' '), "   ",
          PadRight(L(content, 3), kNameHeadingWidth, ' '), " ",
          PadLeft(L(content, 4), kFigureHeadingWidth, ' '));

  for (std::size_t place = 0; place < kTablePlaces; ++place) {
    const TablePlace& all_time = content.all_time_top[place];
    const TablePlace& period = content.period_top[place];
    PutDataLine(out, kPlaceRow, internal::ShownName(all_time.name), IntToText(all_time.value),
                internal::ShownName(period.name), IntToText(period.value));
  }
  PutDataLine(out, kPlaceRow, L(content, 5), IntToText(totals.ranked_count), L(content, 5),
              IntToText(model::WrappingSub(totals.ranked_count, totals.ranked_count_at_reset)));
  PutRule(out, '=');

  // The online-time row comes last although its caption is L7.
  PutCounterLine(out, L(content, 6), totals.counter_a, totals.counter_a_at_reset);
  PutCounterLine(out, L(content, 8), totals.counter_c, totals.counter_c_at_reset);
  PutCounterLine(out, L(content, 9), totals.counter_b, totals.counter_b_at_reset);
  PutDataLine(out, kTimeRow, L(content, 7), stamp.total_time_text, L(content, 7),
              stamp.period_time_text);
  PutRule(out, '=');

  PutLine(out,
          Center(Join(" * ", L(content, 10), " ", stamp.today_text, " - ", stamp.now_text, " * "),
                 kRuleWidth, ' '));
  return out;
}

}  // namespace bulletin
