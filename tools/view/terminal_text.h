// SPDX-License-Identifier: MIT
// A bulletin for a UTF-8 terminal: code page 865 turned into UTF-8 by the program's own table
// (textutil/cp865.h), byte by byte, so that the escape sequences stay apart from the characters.
#pragma once

#include <string>

namespace view {

struct TerminalStyle {
  bool colour = true;             // false: every escape sequence is left out
  bool keep_screen_clear = true;  // false: ESC[2J is left out, so earlier output stays
};

// The bulletin as a terminal shows it: every byte converted, colour sequences
// kept (as `style` says), CR LF turned into LF, and a Ctrl-Z ending the text as
// DOS does.
std::string ToTerminalText(const std::string& cp865, TerminalStyle style = {});

}  // namespace view
