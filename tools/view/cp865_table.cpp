// Byte-wise code page 865 to UTF-8 through iconv; a byte table keeps the ESC
// sequences apart from the characters without parsing UTF-8 afterwards.
#include "view/cp865_table.h"

#include <iconv.h>

namespace view {
namespace {

std::array<std::string, 256> BuildTable() {
  std::array<std::string, 256> table;
  // iconv's own failure marker is (iconv_t)-1.
  iconv_t cd = iconv_open("UTF-8", "CP865");
  for (std::size_t b = 0; b < table.size(); ++b) {
    table[b] = "\xEF\xBF\xBD";  // U+FFFD, should iconv lack the code page
    if (cd == reinterpret_cast<iconv_t>(-1)) continue;
    char in_byte = static_cast<char>(b);
    char out[8];
    char* in = &in_byte;
    char* out_at = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    if (iconv(cd, &in, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1)) {
      table[b].assign(out, sizeof out - out_left);
    }
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return table;
}

}  // namespace

const std::array<std::string, 256>& Cp865ToUtf8() {
  static const std::array<std::string, 256> table = BuildTable();
  return table;
}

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
  const auto& table = Cp865ToUtf8();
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
    out += table[byte];
  }
  return out;
}

}  // namespace view
