// What one bulletin shows: the language's ten lines, the stamp, both tables and the Totals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bulletin/report_stamp.h"
#include "model/language_texts.h"
#include "model/totals.h"
#include "textutil/text.h"

namespace bulletin {

// L1 to L10 of a language file (index 0 is L1), each cut to its capacity.
inline constexpr std::size_t kLanguageLines = model::kLanguageLines;
inline constexpr std::size_t kLanguageLineCapacity = model::kLanguageLineCapacity;
using LanguageLine = model::LanguageLine;
using BulletinTexts = model::LanguageTexts;

// One place of a TOP-10 table as the bulletins show it; an empty place has an empty name and
// the value 0.
inline constexpr std::size_t kShownNameCapacity = 30;  // a table's name, cut as it was ranked
struct TablePlace {
  textutil::Text<kShownNameCapacity> name;
  std::int32_t value = 0;
};
inline constexpr std::size_t kTablePlaces = 10;
using TopTable = std::array<TablePlace, kTablePlaces>;  // place 1 first

struct BulletinContent {
  const BulletinTexts& texts;
  const ReportStamp& stamp;
  const TopTable& all_time_top;
  const TopTable& period_top;
  const model::Totals& totals;
};

}  // namespace bulletin
