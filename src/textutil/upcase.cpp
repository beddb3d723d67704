// SPDX-License-Identifier: MIT
// National upper-casing in code page 865.
#include "textutil/upcase.h"

#include <utility>

namespace textutil {
namespace {

// Starts from the identity, so codes that no later step overwrites map to themselves.
constexpr std::array<std::uint8_t, 256> MakeUpcaseTable() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned code = 0; code < 256; ++code) table[code] = static_cast<std::uint8_t>(code);
  // 96..127 all lose 32: besides a..z this maps ` { | } ~ and 127, as the host's table does.
  for (unsigned code = 96; code < 128; ++code) table[code] = static_cast<std::uint8_t>(code - 32);
  // Several letters share one capital: 131, 133 and 160 all become 65, so the mapping cannot be
  // undone.
  constexpr std::pair<std::uint8_t, std::uint8_t> kNational[] = {
      {129, 154}, {130, 144}, {131, 65}, {132, 142}, {133, 65},  {134, 143}, {135, 128},
      {136, 69},  {137, 69},  {138, 69}, {139, 73},  {140, 73},  {141, 73},  {145, 146},
      {147, 79},  {148, 153}, {149, 79}, {150, 85},  {151, 85},  {152, 89},  {155, 157},
      {160, 65},  {161, 73},  {162, 79}, {163, 85},  {164, 165},
  };
  for (const auto& [from, to] : kNational) table[from] = to;
  return table;
}

}  // namespace

// The initializer is a constant expression, so the table is filled before any dynamic
// initialization could read it.
const std::array<std::uint8_t, 256> UpcaseTable = MakeUpcaseTable();

// Changes fewer codes than UpcaseTable: 130 stays 130 here but becomes 144 there, and 123 stays
// 123 but becomes 91. Results of the two mappings are therefore not interchangeable in a
// comparison.
std::uint8_t UpcaseChar(std::uint8_t code) {
  if (code >= 'a' && code <= 'z') return static_cast<std::uint8_t>(code - 32);
  switch (code) {
    case 129: return 154;  // ü Ü
    case 132: return 142;  // ä Ä
    case 134: return 143;  // å Å
    case 145: return 146;  // æ Æ
    case 148: return 153;  // ö Ö
    case 155: return 157;  // ø Ø
    default: return code;
  }
}

namespace {

template <typename Map>
Text255 MapBytes(std::string_view text, Map map) {
  Text255 result;
  for (char c : text.substr(0, Text255::kCapacity)) {
    // The cast gives the map a code from 0 to 255 even where char is signed, so 155 does not
    // arrive as -101.
    result.Append(static_cast<char>(map(static_cast<std::uint8_t>(c))));
  }
  return result;
}

}  // namespace

Text255 UpcaseText(std::string_view text) { return MapBytes(text, UpcaseChar); }

Text255 UpcaseByTable(std::string_view text) {
  return MapBytes(text, [](std::uint8_t code) { return UpcaseTable[code]; });
}

}  // namespace textutil
