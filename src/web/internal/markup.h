// SPDX-License-Identifier: MIT
// Escaping by type, for the page, its charts and its feed alike: text bound for HTML, SVG or XML
// is a Markup, which only the escaping functions (making one or appending to one), the
// program's own literals (checked when compiled) and Tag make. A std::string has no way in, so
// a name or a SysOp's word cannot reach a page unescaped by mistake.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace web::internal {

// A text of the program's own source that stands in markup as it is: checked when compiled to
// hold no character HTML or XML reads as markup (< > & " ') and no control character.
class Literal {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor): a literal is written where its text goes
  consteval Literal(const char* text) : text_(text) {
    for (const char c : text_) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '<' || c == '>' || c == '&' || c == '"' || c == '\'' || byte < 0x20 ||
          byte == 0x7F) {
        throw "a literal holds a character that markup reads as markup";  // a compile error
      }
    }
  }
  constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// Markup of the program's own source, such as the style sheet: a literal, so nothing read at
// run time can be one.
class VerbatimLiteral {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor)
  consteval VerbatimLiteral(const char* text) : text_(text) {}
  constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// An element's or attribute's name: lower-case letters, digits, '-' and ':', as a literal.
class Name {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor)
  consteval Name(const char* name) : name_(name) {
    if (name_.empty()) throw "an empty name";
    for (const char c : name_) {
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == ':')) {
        throw "a name of markup holds a character no name may have";
      }
    }
  }
  constexpr std::string_view str() const { return name_; }

 private:
  std::string_view name_;
};

struct Attribute;

class Markup {
 public:
  Markup() = default;
  // NOLINTNEXTLINE(google-explicit-constructor)
  Markup(Literal literal) : text_(literal.text()) {}

  // UTF-8 text escaped, for element content and attribute values alike. A text that is no
  // well-formed UTF-8 is taken as code page 865, so it still shows; a control character shows
  // as "?", as the bulletins show it.
  static Markup Escape(std::string_view utf8);
  // A name as the tables hold it, code page 865, escaped.
  static Markup EscapeName(std::string_view cp865);
  static Markup Number(std::int64_t value);
  static Markup Verbatim(VerbatimLiteral literal) { return Markup(kTrusted, literal.text()); }

  // The same, appended: a page is written in many small pieces, and none of them needs a
  // Markup of its own.
  Markup& AppendEscaped(std::string_view utf8);
  Markup& AppendEscapedName(std::string_view cp865);
  Markup& AppendNumber(std::int64_t value);
  Markup& AppendVerbatim(VerbatimLiteral literal) {
    text_ += literal.text();
    return *this;
  }

  Markup& operator+=(const Markup& more) {
    text_ += more.text_;
    return *this;
  }
  Markup& operator+=(Literal literal) {
    text_ += literal.text();
    return *this;
  }
  // A temporary is extended where it stands (where both are, the one that holds more), so that
  // a section built of temporaries is not copied again at each level it is nested in.
  friend Markup operator+(const Markup& left, const Markup& right);
  friend Markup operator+(Markup&& left, const Markup& right);
  friend Markup operator+(const Markup& left, Markup&& right);
  friend Markup operator+(Markup&& left, Markup&& right);
  bool operator==(const Markup&) const = default;

  const std::string& str() const& { return text_; }
  // The text taken out of a Markup that is done with, without a copy.
  std::string str() && { return std::move(text_); }
  bool empty() const { return text_.empty(); }

 private:
  // Only the makers here put text in as it stands.
  enum Trusted { kTrusted };
  Markup(Trusted /*unused*/, std::string_view text) : text_(text) {}
  friend Markup Tag(Name name, std::initializer_list<Attribute> attributes, const Markup& body);
  friend Markup Tag(Name name, std::initializer_list<Attribute> attributes, Markup&& body);
  friend Markup Void(Name name, std::initializer_list<Attribute> attributes);
  friend Markup Empty(Name name, std::initializer_list<Attribute> attributes);
  friend Markup Line(const Markup& markup);
  friend Markup Line(Markup&& markup);
  std::string text_;
};

struct Attribute {
  Attribute(Name attribute, Markup attribute_value)
      : name(attribute), value(std::move(attribute_value)) {}
  Attribute(Name attribute, Literal attribute_value) : name(attribute), value(attribute_value) {}
  Name name;
  Markup value;
};
using Attributes = std::initializer_list<Attribute>;

// <name a="v">body</name>; a temporary body gets its tags where it stands.
Markup Tag(Name name, Attributes attributes, const Markup& body);
Markup Tag(Name name, Attributes attributes, Markup&& body);
// <name a="v">, an HTML element without content (meta, link, img, source)
Markup Void(Name name, Attributes attributes);
// <name a="v"/>, an XML element without content (an SVG's rect, an Atom link)
Markup Empty(Name name, Attributes attributes);
// `markup` and a line end, as the files are laid out for a reader.
Markup Line(const Markup& markup);
Markup Line(Markup&& markup);

}  // namespace web::internal
