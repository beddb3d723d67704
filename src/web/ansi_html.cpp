// SPDX-License-Identifier: MIT
// ANSI bulletins to HTML.
#include "web/ansi_html.h"

#include <cstddef>

#include "web/internal/markup.h"
#include "web/internal/outputs.h"

namespace web {
namespace {

using internal::Markup;

// The defaults are the colours after a reset: ApplySgr assigns a fresh SgrState for code 0 and for
// an empty list. Bold stays apart from the foreground, so "1;33" and "33;1" both show colour 3 + 8
// = 11.
struct SgrState {
  int foreground = 7;
  int background = 0;
  bool bold = false;

  bool operator==(const SgrState&) const = default;
  int ShownForeground() const { return bold ? foreground + 8 : foreground; }
};

// Codes apply left to right on top of what earlier sequences set. The caller passes only digits
// and semicolons, which the subtraction of '0' relies on.
void ApplySgr(std::string_view parameters, SgrState& attributes) {
  if (parameters.empty()) {
    attributes = SgrState{};
    return;
  }
  std::size_t start = 0;
  // The comparison includes the end, so an empty last parameter still counts as 0: "1;" sets bold
  // and then resets it.
  while (start <= parameters.size()) {
    std::size_t end = parameters.find(';', start);
    if (end == std::string_view::npos) end = parameters.size();
    int code = 0;
    // Stopping at 1000 keeps a long run of digits from overflowing the int; such a code matches no
    // branch below.
    for (std::size_t i = start; i < end && code < 1000; ++i) {
      code = code * 10 + (parameters[i] - '0');
    }
    if (code == 0) {
      attributes = SgrState{};
    } else if (code == 1) {
      attributes.bold = true;
    } else if (code == 22) {
      attributes.bold = false;
    } else if (code >= 30 && code <= 37) {
      attributes.foreground = code - 30;
    } else if (code == 39) {
      attributes.foreground = 7;
    } else if (code >= 40 && code <= 47) {
      attributes.background = code - 40;
    } else if (code == 49) {
      attributes.background = 0;
    }
    start = end + 1;
  }
}

// A byte that shows as a character: no control byte.
bool IsShownText(unsigned char byte) { return byte >= 32 && byte != 127; }

void AppendOpenSpan(Markup& out, const SgrState& a) {
  out.AppendVerbatim("<span class=\"f").AppendNumber(a.ShownForeground());
  out += " b";
  out.AppendNumber(a.background).AppendVerbatim("\">");
}

}  // namespace

namespace internal {

// An escape sequence changes only `current`; a span is opened once a byte is written whose colours
// differ from those in `span_attributes`. Several colour changes in a row therefore leave no empty
// spans.
Markup AnsiPre(std::string_view cp865) {
  Markup out = Markup::Verbatim("<pre>");
  SgrState current;
  bool span_open = false;
  SgrState span_attributes;
  for (std::size_t i = 0; i < cp865.size(); ++i) {
    const auto byte = static_cast<unsigned char>(cp865[i]);
    if (byte == 26) break;
    if (byte == 27) {
      if (i + 1 < cp865.size() && cp865[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < cp865.size() && ((cp865[j] >= '0' && cp865[j] <= '9') || cp865[j] == ';')) ++j;
        // Only a final 'm' changes colours. For "ESC[2J" the scan stops at the J, which is skipped
        // with the rest.
        if (j < cp865.size() && cp865[j] == 'm') ApplySgr(cp865.substr(i + 2, j - i - 2), current);
        i = j;  // the final byte (or the end) of the sequence
      }
      continue;
    }
    if (byte == 13 && i + 1 < cp865.size() && cp865[i + 1] == '\n') continue;
    // Controls have no place in HTML text; a line end and a tab stay.
    if (!IsShownText(byte) && byte != '\n' && byte != '\t') continue;
    if (!span_open || !(span_attributes == current)) {
      if (span_open) out.AppendVerbatim("</span>");
      AppendOpenSpan(out, current);
      span_open = true;
      span_attributes = current;
    }
    if (byte == '\n') {
      out.AppendVerbatim("\n");
    } else if (byte == '\t') {
      out.AppendVerbatim("\t");
    } else {
      // The text up to the next control byte in one piece: only an escape sequence changes
      // the colours.
      std::size_t end = i + 1;
      while (end < cp865.size() && IsShownText(static_cast<unsigned char>(cp865[end]))) ++end;
      out.AppendEscapedName(cp865.substr(i, end - i));
      // The loop's own increment then lands on `end`, the first byte not yet written.
      i = end - 1;
    }
  }
  if (span_open) out.AppendVerbatim("</span>");
  out.AppendVerbatim("</pre>\n");
  return out;
}

}  // namespace internal

std::string AnsiToPre(std::string_view cp865) { return internal::AnsiPre(cp865).str(); }

std::string AnsiClasses(const std::array<const char*, 16>& palette, std::string_view scope) {
  std::string css;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    css += std::string(scope) + ".f" + std::to_string(i) + " { color: " + palette[i] + "; }\n";
  }
  // Backgrounds come only from codes 40 to 47, so the bright half of the palette needs no rule
  // here.
  for (std::size_t i = 1; i < 8; ++i) {
    css += std::string(scope) + ".b" + std::to_string(i) + " { background: " + palette[i] + "; }\n";
  }
  return css;
}

}  // namespace web
