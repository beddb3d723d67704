// SPDX-License-Identifier: MIT
// ANSI bulletins to HTML. The bulletins use only ESC[2J and SGR codes 0, 1,
// 30-37 and 40-47; other CSI sequences are dropped, as a terminal would not
// print them either.
#include "view/ansi_html.h"

#include <string_view>

#include "textutil/cp865.h"

namespace view {
namespace {

// The VGA text-mode palette the callers' terminals show: 0-7 normal, 8-15 bright.
constexpr const char* kPalette[16] = {
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff"};

struct Attributes {
  int foreground = 7;
  int background = 0;
  bool bold = false;

  bool operator==(const Attributes&) const = default;
  int ShownForeground() const { return bold ? foreground + 8 : foreground; }
};

void ApplySgr(const std::string& parameters, Attributes& attributes) {
  if (parameters.empty()) {
    attributes = Attributes{};
    return;
  }
  std::size_t start = 0;
  while (start <= parameters.size()) {
    std::size_t end = parameters.find(';', start);
    if (end == std::string::npos) end = parameters.size();
    int code = 0;
    for (std::size_t i = start; i < end && code < 1000; ++i)
      code = code * 10 + (parameters[i] - '0');
    if (code == 0)
      attributes = Attributes{};
    else if (code == 1)
      attributes.bold = true;
    else if (code == 22)
      attributes.bold = false;
    else if (code >= 30 && code <= 37)
      attributes.foreground = code - 30;
    else if (code == 39)
      attributes.foreground = 7;
    else if (code >= 40 && code <= 47)
      attributes.background = code - 40;
    else if (code == 49)
      attributes.background = 0;
    start = end + 1;
  }
}

std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string OpenSpan(const Attributes& a) {
  return "<span class=\"f" + std::to_string(a.ShownForeground()) + " b" +
         std::to_string(a.background) + "\">";
}

std::string BulletinToPre(const std::string& cp865) {
  std::string out = "<pre>";
  Attributes current;
  bool span_open = false;
  Attributes span_attributes;
  for (std::size_t i = 0; i < cp865.size(); ++i) {
    const auto byte = static_cast<unsigned char>(cp865[i]);
    if (byte == 26) break;
    if (byte == 27) {
      if (i + 1 < cp865.size() && cp865[i + 1] == '[') {
        std::size_t j = i + 2;
        std::string parameters;
        while (j < cp865.size() && ((cp865[j] >= '0' && cp865[j] <= '9') || cp865[j] == ';')) {
          parameters += cp865[j++];
        }
        if (j < cp865.size() && cp865[j] == 'm') ApplySgr(parameters, current);
        i = j;  // the final byte (or the end) of the sequence
      }
      continue;
    }
    if (byte == 13 && i + 1 < cp865.size() && cp865[i + 1] == '\n') continue;
    std::string shown;
    if (byte == '\n')
      shown = "\n";
    else if (byte == '\t')
      shown = "\t";
    else if (byte < 32 || byte == 127)
      continue;  // controls have no place in HTML text
    else
      shown = EscapeHtml(textutil::Cp865ToUtf8(std::string_view(&cp865[i], 1)));
    if (!span_open || !(span_attributes == current)) {
      if (span_open) out += "</span>";
      out += OpenSpan(current);
      span_open = true;
      span_attributes = current;
    }
    out += shown;
  }
  if (span_open) out += "</span>";
  out += "</pre>\n";
  return out;
}

std::string Css() {
  std::string css =
      "body { background: #000000; margin: 1em; }\n"
      "pre { font-family: 'DejaVu Sans Mono', 'Liberation Mono', monospace; font-size: 16px;"
      " line-height: 1; color: #aaaaaa; background: #000000; margin: 0 0 1em 0; }\n"
      "h2.name { font-family: 'DejaVu Sans Mono', 'Liberation Mono', monospace; font-size: 16px;"
      " font-weight: normal; color: #55ffff; margin: 0 0 0.5em 0; }\n";
  for (int i = 0; i < 16; ++i) {
    css += ".f" + std::to_string(i) + " { color: " + kPalette[i] + "; }\n";
  }
  // Black backgrounds are left to the <pre>: with box lines joined (line height 1) a painted
  // black box would cut off the descenders of the line above.
  for (int i = 1; i < 8; ++i) {
    css += ".b" + std::to_string(i) + " { background: " + kPalette[i] + "; }\n";
  }
  return css;
}

}  // namespace

std::string BulletinsToHtml(const std::vector<Bulletin>& bulletins) {
  std::string title;
  for (const Bulletin& b : bulletins) title += (title.empty() ? "" : ", ") + b.title;
  std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                     EscapeHtml(title) + "</title>\n<style>\n" + Css() +
                     "</style>\n</head>\n<body>\n";
  // With several files on one page each block says which file it is.
  const bool labelled = bulletins.size() > 1;
  for (const Bulletin& b : bulletins) {
    if (labelled) page += "<h2 class=\"name\">" + EscapeHtml(b.title) + "</h2>\n";
    page += BulletinToPre(b.cp865);
  }
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace view
