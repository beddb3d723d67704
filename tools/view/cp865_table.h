// Code page 865 to UTF-8, one byte at a time, for showing bulletins on a
// UTF-8 terminal or web page.
#pragma once

#include <array>
#include <string>

namespace view {

// The UTF-8 form of every byte of code page 865, built once with iconv; the
// control bytes (ESC among them) map to themselves.
const std::array<std::string, 256>& Cp865ToUtf8();

struct TerminalStyle {
  bool colour = true;             // false: every escape sequence is left out
  bool keep_screen_clear = true;  // false: ESC[2J is left out, so earlier output stays
};

// The bulletin as a terminal shows it: every byte converted, colour sequences
// kept (as `style` says), CR LF turned into LF, and a Ctrl-Z ending the text as
// DOS does.
std::string ToTerminalText(const std::string& cp865, TerminalStyle style = {});

}  // namespace view
