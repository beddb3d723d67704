// SPDX-License-Identifier: MIT
// Escaping, and the one helper that writes elements.
#include "web/internal/markup.h"

#include "textutil/cp865.h"

namespace web::internal {
namespace {

void AppendEscaped(std::string& out, char c) {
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

std::string OpeningTag(Name name, Attributes attributes) {
  std::string out = "<";
  out += name.str();
  for (const Attribute& attribute : attributes) {
    out += ' ';
    out += attribute.name.str();
    out += "=\"";
    out += attribute.value.str();
    out += '"';
  }
  return out;
}

}  // namespace

Markup Markup::Escape(std::string_view utf8) {
  // Utf8ToCp865 answers nullopt exactly when the text is no well-formed UTF-8.
  if (!textutil::Utf8ToCp865(utf8)) return EscapeName(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) AppendEscaped(out, c);
  return Markup(kTrusted, out);
}

Markup Markup::EscapeName(std::string_view cp865) {
  std::string out;
  out.reserve(cp865.size());
  for (const char c : cp865) {
    if (static_cast<unsigned char>(c) < 0x80) {
      AppendEscaped(out, c);
    } else {
      out += textutil::Cp865ToUtf8(std::string_view(&c, 1));
    }
  }
  return Markup(kTrusted, out);
}

Markup Markup::Number(std::int64_t value) { return Markup(kTrusted, std::to_string(value)); }

Markup Tag(Name name, Attributes attributes, const Markup& body) {
  std::string out = OpeningTag(name, attributes);
  out += '>';
  out += body.str();
  out += "</";
  out += name.str();
  out += '>';
  return Markup(Markup::kTrusted, out);
}

Markup Void(Name name, Attributes attributes) {
  return Markup(Markup::kTrusted, OpeningTag(name, attributes) + ">");
}

Markup Empty(Name name, Attributes attributes) {
  return Markup(Markup::kTrusted, OpeningTag(name, attributes) + "/>");
}

Markup Line(const Markup& markup) { return Markup(Markup::kTrusted, markup.str() + "\n"); }

}  // namespace web::internal
