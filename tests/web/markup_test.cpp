// SPDX-License-Identifier: MIT
// The markup builder: the same bytes whether a part is a temporary, extended where it stands,
// or a kept value, which stays as it was; escaping appended after what a markup holds already.
#include "web/internal/markup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace web::internal {
namespace {

Markup Text(std::size_t size) { return Markup::Escape(std::string(size, 'x') + "&"); }

// A markup grown a piece at a time, so that its string has room to spare.
Markup Grown() {
  Markup grown;
  for (int i = 0; i < 40; ++i) grown += Markup::Number(i);
  return grown;
}

struct Part {
  const char* what;
  Markup markup;
};

TEST(MarkupTest, ConcatenationGivesTheSameBytesWhicheverSideIsATemporary) {
  // Short and long against each other both ways: a temporary pair is extended on its longer side.
  const Part parts[] = {
      {"empty", Markup()}, {"short", Text(3)}, {"long", Text(200)}, {"grown", Grown()}};
  for (const Part& left : parts) {
    for (const Part& right : parts) {
      SCOPED_TRACE(std::string(left.what) + " + " + right.what);
      const std::string expected = left.markup.str() + right.markup.str();
      EXPECT_EQ((left.markup + right.markup).str(), expected);
      EXPECT_EQ((Markup(left.markup) + right.markup).str(), expected);
      EXPECT_EQ((left.markup + Markup(right.markup)).str(), expected);
      EXPECT_EQ((Markup(left.markup) + Markup(right.markup)).str(), expected);
      Markup appended = left.markup;
      appended += right.markup;
      EXPECT_EQ(appended.str(), expected);
    }
  }
  // The kept values were only read.
  EXPECT_EQ(parts[1].markup.str(), "xxx&amp;");
}

TEST(MarkupTest, ATagOrLineOfATemporaryBodyIsThatOfTheSameBodyKept) {
  const Part bodies[] = {
      {"empty", Markup()}, {"short", Text(3)}, {"long", Text(200)}, {"grown", Grown()}};
  for (const Part& part : bodies) {
    SCOPED_TRACE(part.what);
    const Markup& body = part.markup;
    const std::string text = body.str();
    EXPECT_EQ(Tag("p", {}, body).str(), "<p>" + text + "</p>");
    EXPECT_EQ(Tag("p", {}, Markup(body)).str(), "<p>" + text + "</p>");
    const std::string td = "<td class=\"n\" title=\"a &lt;b&gt;\" data-x=\"\">" + text + "</td>";
    EXPECT_EQ(
        Tag("td", {{"class", "n"}, {"title", Markup::Escape("a <b>")}, {"data-x", Markup()}}, body)
            .str(),
        td);
    EXPECT_EQ(Tag("td", {{"class", "n"}, {"title", Markup::Escape("a <b>")}, {"data-x", Markup()}},
                  Markup(body))
                  .str(),
              td);
    EXPECT_EQ(Line(body).str(), text + "\n");
    EXPECT_EQ(Line(Markup(body)).str(), text + "\n");
    EXPECT_EQ(body.str(), text);
  }
}

TEST(MarkupTest, ElementsNestedDeepComeOutAsWritten) {
  // As the page nests its sections: each level's body a temporary, then the same kept.
  Markup moved = Text(300);
  Markup kept = Text(300);
  std::string expected = kept.str();
  for (int level = 0; level < 8; ++level) {
    moved = Line(Tag("div", {{"class", "tables"}}, Line(Markup()) + std::move(moved)));
    const Markup inner = Line(Markup()) + kept;
    kept = Line(Tag("div", {{"class", "tables"}}, inner));
    expected = "<div class=\"tables\">\n" + expected + "</div>\n";
  }
  EXPECT_EQ(moved.str(), expected);
  EXPECT_EQ(kept.str(), expected);
  EXPECT_EQ(Void("meta", {{"charset", "utf-8"}}).str(), "<meta charset=\"utf-8\">");
  EXPECT_EQ(Empty("rect", {{"x", Markup::Number(-3)}, {"y", "0"}}).str(),
            "<rect x=\"-3\" y=\"0\"/>");
}

TEST(MarkupTest, EscapingAppendedKeepsWhatWasThere) {
  struct Case {
    const char* what;
    std::string text;
    bool code_page;  // code page 865, as a name; else UTF-8 text
    std::string escaped;
  };
  const Case cases[] = {
      {"empty", "", true, ""},
      {"plain", "Ann Lee", true, "Ann Lee"},
      {"every character markup reads", "<a href=\"x\">&'", true,
       "&lt;a href=&quot;x&quot;&gt;&amp;&#39;"},
      {"controls", "a\tb\x01\x7F", true, "a?b??"},
      {"letters beyond ASCII first, between and last",
       "\x8F"
       "se \x9D"
       "deg\x86",
       true, "Åse Ødegå"},
      {"box lines", "\xC9\xCD\xCD<\xBB", true, "╔══&lt;╗"},
      {"UTF-8", "Bjørn & Åse ╔", false, "Bjørn &amp; Åse ╔"},
      {"no well-formed UTF-8: code page 865", "Bj\x9Brn & \x92", false, "Bjørn &amp; Æ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Markup appended = Markup("before ");
    if (c.code_page) {
      EXPECT_EQ(Markup::EscapeName(c.text).str(), c.escaped);
      appended.AppendEscapedName(c.text);
    } else {
      EXPECT_EQ(Markup::Escape(c.text).str(), c.escaped);
      appended.AppendEscaped(c.text);
    }
    EXPECT_EQ(appended.str(), "before " + c.escaped);
  }
  Markup numbers = Markup("n");
  numbers.AppendNumber(0).AppendNumber(-120).AppendNumber(std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(numbers.str(), "n0-120-9223372036854775808");
}

}  // namespace
}  // namespace web::internal
