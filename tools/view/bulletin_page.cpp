// SPDX-License-Identifier: MIT
// The viewer's page around the bulletins.
#include "view/bulletin_page.h"

#include "web/ansi_html.h"

namespace view {
namespace {

// Works byte by byte, which is sound for UTF-8 because no byte of a multi-byte character equals
// one of these four ASCII signs. Each input byte is read once, so the ampersand of an entity just
// added is not escaped again.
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

// The h2.name rule styles the headings BulletinsToHtml writes, so the class name must match there.
std::string Css() {
  return "body { background: #000000; margin: 1em; }\n"
         "pre { font-family: 'DejaVu Sans Mono', 'Liberation Mono', monospace; font-size: 16px;"
         " line-height: 1; color: #aaaaaa; background: #000000; margin: 0 0 1em 0; }\n"
         "h2.name { font-family: 'DejaVu Sans Mono', 'Liberation Mono', monospace; font-size: "
         "16px; font-weight: normal; color: #55ffff; margin: 0 0 0.5em 0; }\n" +
         web::AnsiClasses(web::kVgaPalette, "");
}

}  // namespace

std::string BulletinsToHtml(const std::vector<Bulletin>& bulletins) {
  std::string title;
  // The comma depends on the text joined so far: titles A and B give "A, B".
  for (const Bulletin& b : bulletins) title += (title.empty() ? "" : ", ") + b.title;
  std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                     EscapeHtml(title) + "</title>\n<style>\n" + Css() +
                     "</style>\n</head>\n<body>\n";
  // With several files on one page each block says which file it is.
  const bool labelled = bulletins.size() > 1;
  for (const Bulletin& b : bulletins) {
    if (labelled) page += "<h2 class=\"name\">" + EscapeHtml(b.title) + "</h2>\n";
    // Appended unescaped, unlike the titles, so AnsiToPre has to return finished HTML.
    page += web::AnsiToPre(b.cp865);
  }
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace view
