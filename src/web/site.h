// SPDX-License-Identifier: MIT
// The board's static web site made from the history's view: a page per language with its
// charts and its feed, and the icon, as bytes. The driver writes each file whole into the web
// folder; nothing here touches a file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/history.h"
#include "model/web_words.h"
#include "textutil/text.h"

namespace web {

// One file of the site: its name inside the web folder, and its bytes.
struct SiteFile {
  std::string name;
  std::string bytes;
};

// A list's caption on the page, by the list's bulletin key (model::RunTable::list).
struct ListCaption {
  std::string list;
  std::string caption;  // UTF-8
};

// One of the night's ANSI bulletins, as callers see it on the board.
struct Bulletin {
  std::string list;   // the list it shows (model::RunTable::list)
  std::string title;  // its title, UTF-8, as its first line shows it
  std::string cp865;  // its bytes
};

// One language of the board: a page, its charts and its feed.
struct PageLanguage {
  textutil::Text<1> letter;  // the language file's, upper-cased
  std::string lang = "en";   // the page's lang
  model::WebWords words;
  std::vector<ListCaption> captions;  // a list without one is named after its counter
  std::vector<Bulletin> bulletins;    // in the order the run made them
};

// The texts the page shows that the view does not hold.
struct SiteTexts {
  std::string title;  // UTF-8: the page's title and heading
  // The first is index.html's; with none, one page in the built-in English words.
  std::vector<PageLanguage> languages;
  model::RunTime made;  // when the page was made, the board's clock
  // The offset of the board's clock from UTC at a moment of it, in minutes, for the feed's
  // times; none: 0.
  std::function<std::int32_t(const model::RunTime&)> utc_offset_minutes;
  bool figures = false;  // figures.json is beside the page, and linked from it
};

inline constexpr const char* kIconFile = "favicon.svg";
inline constexpr const char* kFiguresFile = "figures.json";

// The names of one language's files: the first language's are index.html, feed.xml,
// nightly-totals.svg, ..., another's carry its letter, index.n.html, feed.n.xml,
// nightly-totals.n.svg. A letter that is no ASCII letter or digit is written as "x" and its
// code's two hex digits.
struct LanguageFiles {
  std::string page;
  std::string feed;
  std::string nightly_totals;
  std::string nightly_totals_narrow;  // for a phone: a narrower drawing, its text as large
  std::string month_race;
  std::string month_race_narrow;
};
LanguageFiles FilesOf(const SiteTexts& texts, std::size_t language);

// Every language's page, charts and feed, then the icon. The same view and texts always give
// the same bytes.
std::vector<SiteFile> RenderSite(const model::HistoryView& view, const SiteTexts& texts);

}  // namespace web
