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
using internal::PutLine;
using textutil::Center;
using textutil::IntToText;
using textutil::Join;
using textutil::PadLeft;
using textutil::PadRight;
using textutil::RepeatChar;

// The right half is separated from the left by five blanks on every data line.
constexpr std::string_view kGutter = "     ";

void PutRule(std::string& out, char character) { PutLine(out, " ", RepeatChar(74, character)); }

// A caption in field caption_width, a figure in field value_width, for both halves.
void PutTotalsLine(std::string& out, std::string_view caption, std::uint8_t caption_width,
                   std::uint8_t value_width, std::string_view left_figure,
                   std::string_view right_figure) {
  PutLine(out, " ", PadRight(caption, caption_width, ' '), PadLeft(left_figure, value_width, ' '),
          kGutter, PadRight(caption, caption_width, ' '), PadLeft(right_figure, value_width, ' '));
}

void PutCounterLine(std::string& out, std::string_view caption, std::int32_t total,
                    std::int32_t at_reset) {
  PutTotalsLine(out, caption, 26, 8, IntToText(total),
                IntToText(hostdata::WrappingSub(total, at_reset)));
}

}  // namespace

std::string RenderAsciiBulletin(const BulletinContent& content) {
  const ReportStamp& stamp = content.stamp;
  const hostdata::Totals& totals = content.totals;
  std::string out;
  out.reserve(kAsciiBulletinBytes);

  PutLine(out);
  PutLine(out, " ", Center(textutil::LeftStr(L(content, 1), 35), 34, ' '), kGutter,
          Center(Join(textutil::LeftStr(L(content, 2), 25), " ", stamp.reset_date_text), 35, ' '));
  PutRule(out, '-');
  PutLine(out, PadRight(Join(" ", L(content, 3)), 21, ' '), "  ", PadLeft(L(content, 4), 14, ' '),
          "   ", PadRight(L(content, 3), 21, ' '), " ", PadLeft(L(content, 4), 14, ' '));

  for (std::size_t place = 0; place < ranking::kRankPlaces; ++place) {
    const ranking::RankEntry& all_time = content.all_time_top[place];
    const ranking::RankEntry& period = content.period_top[place];
    PutLine(out, " ", PadRight(all_time.name, 28, ' '), PadLeft(IntToText(all_time.value), 6, ' '),
            kGutter, PadRight(period.name, 28, ' '), PadLeft(IntToText(period.value), 6, ' '));
  }
  PutTotalsLine(
      out, L(content, 5), 28, 6, IntToText(totals.ranked_count),
      IntToText(hostdata::WrappingSub(totals.ranked_count, totals.ranked_count_at_reset)));
  PutRule(out, '=');

  // The online-time row comes last although its caption is L7.
  PutCounterLine(out, L(content, 6), totals.counter_a, totals.counter_a_at_reset);
  PutCounterLine(out, L(content, 8), totals.counter_c, totals.counter_c_at_reset);
  PutCounterLine(out, L(content, 9), totals.counter_b, totals.counter_b_at_reset);
  PutTotalsLine(out, L(content, 7), 21, 13, stamp.total_time_text, stamp.period_time_text);
  PutRule(out, '=');

  PutLine(out,
          Center(Join(" * ", L(content, 10), " ", stamp.today_text, " - ", stamp.now_text, " * "),
                 74, ' '));
  return out;
}

}  // namespace bulletin
