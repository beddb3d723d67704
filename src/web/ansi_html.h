// SPDX-License-Identifier: MIT
// An ANSI bulletin as HTML: the SGR colours become CSS classes, the box characters Unicode,
// all inside a monospace <pre>. Shared by the web page, which shows the night's bulletins as
// callers see them, and velmoran-view --html.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace web {

// The VGA text-mode palette the callers' terminals show: 0-7 normal, 8-15 bright.
inline constexpr std::array<const char*, 16> kVgaPalette = {
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff"};

// The bulletin (code page 865) as "<pre>...</pre>\n": each run of one colour a
// <span class="fN bM">, N the shown foreground 0-15 (bold makes 0-7 bright), M the background
// 0-7. The bulletins use only ESC[2J and SGR codes 0, 1, 30-37 and 40-47; other CSI sequences
// are dropped, as a terminal would not print them either. CR LF becomes LF, a Ctrl-Z ends the
// text as DOS ends it, and other control characters are left out. The text is escaped.
std::string AnsiToPre(std::string_view cp865);

// The classes' rules, each selector after `scope` (".ansi " or ""), in `palette`: ".f14 {
// color: #55ffff; }" and so on; a black background (b0) is left to the <pre>, for with box
// lines joined (line height 1) a painted black box would cut off the descenders of the line
// above.
std::string AnsiClasses(const std::array<const char*, 16>& palette, std::string_view scope);

}  // namespace web
