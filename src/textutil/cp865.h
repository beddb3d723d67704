// SPDX-License-Identifier: MIT
// Code page 865 and UTF-8: the one table between the program's bytes and the text of a Linux
// editor or a web page. Only the edges convert; inside the program every text is code page 865.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace textutil {

// The character that byte shows in code page 865 (code page 437 but for 155 ø, 157 Ø and
// 175 ¤); bytes 0 to 127 are ASCII, control bytes included.
char32_t Cp865ToCodePoint(std::uint8_t byte);

// Every byte as UTF-8.
std::string Cp865ToUtf8(std::string_view cp865);
// The same, appended to `out`: for a writer that converts byte by byte as it escapes.
void AppendCp865AsUtf8(std::string& out, std::string_view cp865);

// True when `text` is well-formed UTF-8 (shortest forms only, no surrogates, nothing above
// U+10FFFF), ASCII alone included: exactly when Utf8ToCp865 gives a text.
bool IsWellFormedUtf8(std::string_view text);

// True when `text` is well-formed UTF-8 (shortest forms only, no surrogates, nothing above
// U+10FFFF) and holds a character beyond ASCII. Bytes 128 to 255 of a code-page text almost
// never form such sequences: a national letter of code page 865 is no UTF-8 lead byte followed
// by continuation bytes, so a text of names that passes is UTF-8.
bool IsUtf8BeyondAscii(std::string_view text);

// A text that was cut to a number of bytes may end in the first bytes of a UTF-8 sequence; this
// is the text without them (the text itself when it ends in no such part).
std::string_view WithoutCutUtf8Sequence(std::string_view text);

struct Cp865Text {
  std::string bytes;        // code page 865, "?" for each character that it cannot show
  std::size_t unshown = 0;  // how many characters became "?"
};

// The characters of well-formed UTF-8 in code page 865; nullopt when `utf8` is not well-formed.
std::optional<Cp865Text> Utf8ToCp865(std::string_view utf8);

// Where a text cannot become code page 865 exactly: the first sequence that is no well-formed
// UTF-8, or the first character that the code page cannot show.
struct Cp865Refusal {
  std::size_t at = 0;                 // the sequence's first byte
  std::optional<char32_t> character;  // the character the code page lacks; nullopt: no UTF-8
};

// Every character of `utf8` in code page 865, none replaced; or where that cannot be.
std::variant<std::string, Cp865Refusal> Utf8ToCp865Exactly(std::string_view utf8);

}  // namespace textutil
