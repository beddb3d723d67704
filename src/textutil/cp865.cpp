// SPDX-License-Identifier: MIT
// Code page 865 to Unicode by one table of its upper half, and UTF-8 read by the standard's
// rules, so that no locale and no iconv of the machine can change a name.
#include "textutil/cp865.h"

#include <algorithm>
#include <array>
#include <utility>

namespace textutil {
namespace {

// Bytes 128 to 255 of code page 865, as Unicode code points.
constexpr std::array<char16_t, 128> kCp865High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00A4,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The upper half again, ordered by code point, for the way back.
using CodePointByte = std::pair<char16_t, std::uint8_t>;
const std::array<CodePointByte, 128>& ByCodePoint() {
  static const std::array<CodePointByte, 128> table = [] {
    std::array<CodePointByte, 128> sorted{};
    for (std::size_t i = 0; i < kCp865High.size(); ++i) {
      sorted[i] = {kCp865High[i], static_cast<std::uint8_t>(0x80 + i)};
    }
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }();
  return table;
}

std::optional<std::uint8_t> Cp865ByteOf(char32_t code_point) {
  if (code_point < 0x80) return static_cast<std::uint8_t>(code_point);
  if (code_point > 0xFFFF) return std::nullopt;
  const auto& table = ByCodePoint();
  const auto wanted = static_cast<char16_t>(code_point);
  const auto it = std::lower_bound(table.begin(), table.end(), CodePointByte{wanted, 0});
  if (it == table.end() || it->first != wanted) return std::nullopt;
  return it->second;
}

std::uint8_t ByteAt(std::string_view text, std::size_t at) {
  return static_cast<std::uint8_t>(text[at]);
}

bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0U) == 0x80U; }

// How many bytes a sequence with this lead byte has; 0 for a byte that cannot lead one.
std::size_t SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 0;  // 0: no well-formed sequence starts here
};

// The sequence at `at`, by the table of well-formed byte sequences of the Unicode standard: the
// second byte's range rules out overlong forms, surrogates and code points above U+10FFFF.
Decoded DecodeAt(std::string_view text, std::size_t at) {
  const std::uint8_t lead = ByteAt(text, at);
  const std::size_t length = SequenceLength(lead);
  if (length == 0 || at + length > text.size()) return {};
  if (length == 1) return {lead, 1};
  std::uint8_t second_low = 0x80;
  std::uint8_t second_high = 0xBF;
  if (lead == 0xE0) second_low = 0xA0;
  if (lead == 0xED) second_high = 0x9F;
  if (lead == 0xF0) second_low = 0x90;
  if (lead == 0xF4) second_high = 0x8F;
  const std::uint8_t second = ByteAt(text, at + 1);
  if (second < second_low || second > second_high) return {};
  char32_t code_point = lead & (0x7FU >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint8_t next = ByteAt(text, at + i);
    if (!IsContinuation(next)) return {};
    code_point = (code_point << 6) | (next & 0x3FU);
  }
  return {code_point, length};
}

// The most bytes a character of the code page takes in UTF-8.
constexpr std::size_t kMostUtf8Bytes = 3;

char* WriteUtf8(char* at, char32_t code_point) {
  if (code_point < 0x80) {
    *at++ = static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    *at++ = static_cast<char>(0xC0 | (code_point >> 6));
    *at++ = static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    *at++ = static_cast<char>(0xE0 | (code_point >> 12));
    *at++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    *at++ = static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return at;
}

}  // namespace

char32_t Cp865ToCodePoint(std::uint8_t byte) {
  return byte < 0x80 ? char32_t{byte} : char32_t{kCp865High[byte - 0x80U]};
}

std::string Cp865ToUtf8(std::string_view cp865) {
  std::string out;
  out.reserve(cp865.size());
  AppendCp865AsUtf8(out, cp865);
  return out;
}

void AppendCp865AsUtf8(std::string& out, std::string_view cp865) {
  // Room for the longest form, written in place and cut to what it took.
  const std::size_t at = out.size();
  out.resize(at + kMostUtf8Bytes * cp865.size());
  char* const start = out.data();
  char* end = start + at;
  for (const char c : cp865) end = WriteUtf8(end, Cp865ToCodePoint(static_cast<std::uint8_t>(c)));
  out.resize(static_cast<std::size_t>(end - start));
}

bool IsWellFormedUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Decoded decoded = DecodeAt(text, at);
    if (decoded.length == 0) return false;
    at += decoded.length;
  }
  return true;
}

bool IsUtf8BeyondAscii(std::string_view text) {
  bool beyond_ascii = false;
  for (std::size_t at = 0; at < text.size();) {
    const Decoded decoded = DecodeAt(text, at);
    if (decoded.length == 0) return false;
    beyond_ascii = beyond_ascii || decoded.length > 1;
    at += decoded.length;
  }
  return beyond_ascii;
}

std::string_view WithoutCutUtf8Sequence(std::string_view text) {
  // A cut sequence is a lead byte followed by fewer continuation bytes than it announces.
  for (std::size_t kept = 1; kept <= 3 && kept <= text.size(); ++kept) {
    const std::size_t start = text.size() - kept;
    const std::uint8_t byte = ByteAt(text, start);
    if (IsContinuation(byte)) continue;
    return SequenceLength(byte) > kept ? text.substr(0, start) : text;
  }
  return text;
}

std::optional<Cp865Text> Utf8ToCp865(std::string_view utf8) {
  Cp865Text converted;
  converted.bytes.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const Decoded decoded = DecodeAt(utf8, at);
    if (decoded.length == 0) return std::nullopt;
    at += decoded.length;
    if (const std::optional<std::uint8_t> byte = Cp865ByteOf(decoded.code_point)) {
      converted.bytes.push_back(static_cast<char>(*byte));
    } else {
      converted.bytes.push_back('?');
      ++converted.unshown;
    }
  }
  return converted;
}

std::variant<std::string, Cp865Refusal> Utf8ToCp865Exactly(std::string_view utf8) {
  std::string bytes;
  bytes.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const Decoded decoded = DecodeAt(utf8, at);
    if (decoded.length == 0) return Cp865Refusal{.at = at, .character = std::nullopt};
    const std::optional<std::uint8_t> byte = Cp865ByteOf(decoded.code_point);
    if (!byte) return Cp865Refusal{.at = at, .character = decoded.code_point};
    bytes.push_back(static_cast<char>(*byte));
    at += decoded.length;
  }
  return bytes;
}

}  // namespace textutil
