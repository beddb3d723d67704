// SPDX-License-Identifier: MIT
// An ANSI bulletin as HTML: colours as spans, the text between the codes escaped whole, and the
// bytes a terminal would not print left out wherever they stand in it.
#include "web/ansi_html.h"

#include <gtest/gtest.h>

#include <string>

namespace web {
namespace {

std::string Pre(const std::string& inside) { return "<pre>" + inside + "</pre>\n"; }
std::string Span(const char* classes, const std::string& text) {
  return std::string("<span class=\"") + classes + "\">" + text + "</span>";
}

TEST(AnsiHtmlTest, ColoursBecomeSpansAndTheTextBetweenThemIsEscaped) {
  struct Case {
    const char* what;
    std::string ansi;
    std::string html;
  };
  const Case cases[] = {
      {"nothing", "", Pre("")},
      {"plain text in the terminal's colours", "Ann Lee", Pre(Span("f7 b0", "Ann Lee"))},
      {"a colour changed inside a word", "A\x1B[1;33mB\x1B[0;44mC",
       Pre(Span("f7 b0", "A") + Span("f11 b0", "B") + Span("f7 b4", "C"))},
      {"a code that changes nothing keeps the span", "A\x1B[37mB", Pre(Span("f7 b0", "AB"))},
      {"markup characters and box lines", "\xC9\xCD<&>\"\xBB",
       Pre(Span("f7 b0", "╔═&lt;&amp;&gt;&quot;╗"))},
      {"a control byte inside the text is left out",
       "A\x07"
       "B\x7F"
       "C",
       Pre(Span("f7 b0", "ABC"))},
      {"CR LF becomes LF, a lone CR is left out, a tab stays", "A\r\nB\rC\tD",
       Pre(Span("f7 b0", "A\nBC\tD"))},
      {"a Ctrl-Z ends the text inside a word",
       "AB\x1A"
       "CD",
       Pre(Span("f7 b0", "AB"))},
      {"the screen clear and other sequences are dropped", "\x1B[2J\x1B[5CA\x1B[1m",
       Pre(Span("f7 b0", "A"))},
      {"a name's letters beyond ASCII",
       "Bj\x9Brn \x8F"
       "s",
       Pre(Span("f7 b0", "Bjørn Ås"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AnsiToPre(c.ansi), c.html);
  }
}

}  // namespace
}  // namespace web
