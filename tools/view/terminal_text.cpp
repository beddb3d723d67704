// SPDX-License-Identifier: MIT
// A bulletin as a UTF-8 terminal shows it.
#include "view/terminal_text.h"

#include <string_view>

#include "textutil/cp865.h"

namespace view {
namespace {

constexpr unsigned char kEscape = 27;

// The length of the escape sequence at `at`: ESC [ parameters and one final byte from @ to ~,
// or ESC and one byte.
std::size_t EscapeLength(const std::string& text, std::size_t at) {
  std::size_t end = at + 1;
  if (end < text.size() && text[end] == '[') {
    ++end;
    while (end < text.size() && !(text[end] >= '@' && text[end] <= '~')) ++end;
  }
  return end < text.size() ? end + 1 - at : text.size() - at;
}

}  // namespace

std::string ToTerminalText(const std::string& cp865, TerminalStyle style) {
  std::string out;
  out.reserve(cp865.size() * 2);
  for (std::size_t i = 0; i < cp865.size(); ++i) {
    const auto byte = static_cast<unsigned char>(cp865[i]);
    if (byte == 26) break;
    if (byte == kEscape) {
      const std::size_t length = EscapeLength(cp865, i);
      const bool screen_clear = cp865.compare(i, length, "\x1b[2J") == 0;
      if (!style.colour || (screen_clear && !style.keep_screen_clear)) {
        i += length - 1;
        continue;
      }
    }
    if (byte == 13 && i + 1 < cp865.size() && cp865[i + 1] == '\n') continue;
    out += textutil::Cp865ToUtf8(std::string_view(&cp865[i], 1));
  }
  return out;
}

}  // namespace view
