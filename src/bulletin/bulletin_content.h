// What one bulletin shows: the language's ten lines, the stamp, both tables and the Totals.
#pragma once

#include <array>

#include "bulletin/report_stamp.h"
#include "hostdata/totals.h"
#include "ranking/rank_table.h"
#include "textutil/text.h"

namespace bulletin {

// L1 to L10 of a language file (index 0 is L1).
using BulletinTexts = std::array<textutil::Text<80>, 10>;

struct BulletinContent {
  const BulletinTexts& texts;
  const ReportStamp& stamp;
  const ranking::RankTable& all_time_top;
  const ranking::RankTable& period_top;
  const hostdata::Totals& totals;
};

}  // namespace bulletin
