// SPDX-License-Identifier: MIT
// Escaping, and the one helper that writes elements.
#include "web/internal/markup.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>

#include "textutil/cp865.h"

namespace web::internal {
namespace {

void AppendEscapedChar(std::string& out, char c) {
  switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: {
      const auto byte = static_cast<unsigned char>(c);
      // A control character is no text in HTML or XML; the bulletins show it as "?" too.
      out.push_back(byte < 0x20 || byte == 0x7F ? '?' : c);
    }
  }
}

// A byte that stands in markup as it is: ASCII, neither a character markup reads as markup nor
// a control.
bool IsPlainAscii(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7F && byte != '&' && byte != '<' && byte != '>' && byte != '"' &&
         byte != '\'';
}

std::size_t EndOfRun(std::string_view text, std::size_t at, bool (*in_run)(unsigned char)) {
  while (at < text.size() && in_run(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

bool IsBeyondAscii(unsigned char byte) { return byte >= 0x80; }

// `text` escaped, its bytes beyond ASCII as `beyond_ascii` appends them; the plain stretches
// between the characters to escape go in a piece at a time.
template <typename BeyondAscii>
void AppendEscapedText(std::string& out, std::string_view text, BeyondAscii beyond_ascii) {
  out.reserve(out.size() + text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t plain_end = EndOfRun(text, at, IsPlainAscii);
    out.append(text.data() + at, plain_end - at);
    at = plain_end;
    if (at == text.size()) break;
    if (IsBeyondAscii(static_cast<unsigned char>(text[at]))) {
      const std::size_t end = EndOfRun(text, at, IsBeyondAscii);
      beyond_ascii(out, text.substr(at, end - at));
      at = end;
    } else {
      AppendEscapedChar(out, text[at++]);
    }
  }
}

// "<name a=\"v\"" is measured first and then written in place, so that an opening tag goes in
// front of a body without a string of its own.
std::size_t OpeningTagSize(Name name, Attributes attributes) {
  std::size_t size = 1 + name.str().size();
  for (const Attribute& attribute : attributes) {
    size += 4 + attribute.name.str().size() + attribute.value.str().size();
  }
  return size;
}

char* WriteText(char* at, std::string_view text) { return std::copy(text.begin(), text.end(), at); }

void WriteOpeningTag(char* at, Name name, Attributes attributes) {
  *at++ = '<';
  at = WriteText(at, name.str());
  for (const Attribute& attribute : attributes) {
    *at++ = ' ';
    at = WriteText(at, attribute.name.str());
    at = WriteText(at, "=\"");
    at = WriteText(at, attribute.value.str());
    *at++ = '"';
  }
}

// The opening tag and `end` (">" or "/>"), with room for `more` after them.
void AppendOpeningTag(std::string& out, Name name, Attributes attributes, std::string_view end,
                      std::size_t more = 0) {
  const std::size_t at = out.size();
  const std::size_t size = OpeningTagSize(name, attributes);
  out.reserve(at + size + end.size() + more);
  out.resize(at + size);
  WriteOpeningTag(out.data() + at, name, attributes);
  out += end;
}

void AppendClosingTag(std::string& out, Name name) {
  out += "</";
  out += name.str();
  out += '>';
}

}  // namespace

Markup Markup::Escape(std::string_view utf8) {
  Markup out;
  out.AppendEscaped(utf8);
  return out;
}

Markup Markup::EscapeName(std::string_view cp865) {
  Markup out;
  out.AppendEscapedName(cp865);
  return out;
}

Markup Markup::Number(std::int64_t value) {
  Markup out;
  out.AppendNumber(value);
  return out;
}

Markup& Markup::AppendEscaped(std::string_view utf8) {
  if (!textutil::IsWellFormedUtf8(utf8)) return AppendEscapedName(utf8);
  AppendEscapedText(text_, utf8, [](std::string& out, std::string_view characters) {
    out += characters;  // UTF-8 already
  });
  return *this;
}

Markup& Markup::AppendEscapedName(std::string_view cp865) {
  AppendEscapedText(text_, cp865, textutil::AppendCp865AsUtf8);
  return *this;
}

Markup& Markup::AppendNumber(std::int64_t value) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  text_.append(digits, end.ptr);
  return *this;
}

Markup operator+(const Markup& left, const Markup& right) {
  Markup out;
  out.text_.reserve(left.text_.size() + right.text_.size());
  out.text_ += left.text_;
  out.text_ += right.text_;
  return out;
}

Markup operator+(Markup&& left, const Markup& right) {
  left.text_ += right.text_;
  return std::move(left);
}

Markup operator+(const Markup& left, Markup&& right) {
  right.text_.insert(0, left.text_);
  return std::move(right);
}

Markup operator+(Markup&& left, Markup&& right) {
  if (left.text_.size() >= right.text_.size()) return std::move(left) + right;
  return left + std::move(right);
}

Markup Tag(Name name, Attributes attributes, const Markup& body) {
  Markup out;
  AppendOpeningTag(out.text_, name, attributes, ">", body.text_.size() + name.str().size() + 3);
  out.text_ += body.text_;
  AppendClosingTag(out.text_, name);
  return out;
}

Markup Tag(Name name, Attributes attributes, Markup&& body) {
  const std::size_t size = OpeningTagSize(name, attributes);
  body.text_.reserve(body.text_.size() + size + 1 + name.str().size() + 3);
  body.text_.insert(0, size + 1, '>');  // the opening tag's last character
  WriteOpeningTag(body.text_.data(), name, attributes);
  AppendClosingTag(body.text_, name);
  return std::move(body);
}

Markup Void(Name name, Attributes attributes) {
  Markup out;
  AppendOpeningTag(out.text_, name, attributes, ">");
  return out;
}

Markup Empty(Name name, Attributes attributes) {
  Markup out;
  AppendOpeningTag(out.text_, name, attributes, "/>");
  return out;
}

Markup Line(const Markup& markup) {
  Markup out;
  out.text_.reserve(markup.text_.size() + 1);
  out.text_ += markup.text_;
  out.text_ += '\n';
  return out;
}

Markup Line(Markup&& markup) {
  markup.text_ += '\n';
  return std::move(markup);
}

}  // namespace web::internal
