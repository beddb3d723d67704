// SPDX-License-Identifier: MIT
// Hex windows, CR LF lines and byte-exact comparison for failure messages.
#include "support/bytes.h"

#include <algorithm>
#include <cstdio>

namespace support {

// Turns byte strings into text a failed test can print, and cuts a CR LF file into lines.
// SameBytes finds the first difference and hands its offset to HexWindow once for each side, so
// both windows show the same positions. The functions share no state and leave their input as it
// is.
std::string HexWindow(std::string_view bytes, std::size_t offset, std::size_t before,
                      std::size_t after) {
  const std::size_t begin = offset > before ? offset - before : 0;
  const std::size_t end = std::min(bytes.size(), offset + after);
  std::string out;
  for (std::size_t i = begin; i < end; ++i) {
    char pair[8];
    std::snprintf(pair, sizeof pair, i == offset ? "[%02x]" : "%02x",
                  static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
    if (!out.empty()) out += ' ';
    out += pair;
  }
  if (offset >= bytes.size()) out += out.empty() ? "[end]" : " [end]";
  return out;
}

::testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // The form with four iterators stops at the end of the shorter side: "abc" against "abcd" gives
  // offset 3, which HexWindow shows as [end] for "abc".
  const auto mismatch =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto offset = static_cast<std::size_t>(mismatch.first - expected.begin());
  return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size()
                                       << "; first difference at offset " << offset
                                       << "\n  expected: " << HexWindow(expected, offset)
                                       << "\n  actual:   " << HexWindow(actual, offset);
}

std::vector<std::string> SplitCrLf(std::string_view file) {
  std::vector<std::string> lines;
  while (!file.empty()) {
    const std::size_t end = file.find("\r\n");
    // "A\r\nB" gives "A" and then the marker; the text of the unfinished line is not kept.
    if (end == std::string_view::npos) {
      lines.push_back("<no line end>");
      break;
    }
    lines.emplace_back(file.substr(0, end));
    file.remove_prefix(end + 2);
  }
  return lines;
}

}  // namespace support
