// SPDX-License-Identifier: MIT
// The site: each language's page, charts and feed, and the icon they share.
#include "web/site.h"

#include <cstddef>
#include <utility>

#include "web/charts.h"
#include "web/internal/markup.h"
#include "web/internal/outputs.h"

namespace web {
namespace {

// A file name's mark of a language: its letter in lower case, or "x" and the letter's two hex
// digits where it is no ASCII letter or digit.
std::string LetterMark(const textutil::Text<1>& letter) {
  if (letter.empty()) return "x00";
  const auto c = static_cast<unsigned char>(letter[0]);
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
    return std::string(1, static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  static constexpr char kHex[] = "0123456789abcdef";
  return std::string("x") + kHex[c >> 4] + kHex[c & 0xF];
}

// The built-in English page, for texts that name no language.
SiteTexts WithALanguage(const SiteTexts& texts) {
  SiteTexts whole = texts;
  if (whole.languages.empty()) {
    PageLanguage english;
    english.letter = "E";
    whole.languages.push_back(english);
  }
  return whole;
}

}  // namespace

LanguageFiles FilesOf(const SiteTexts& texts, std::size_t language) {
  std::string mark;
  if (language != 0 && language < texts.languages.size()) {
    mark = ".";
    mark += LetterMark(texts.languages[language].letter);
  }
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "text" + std::string.
  const auto named = [&mark](std::string_view stem, std::string_view extension) {
    std::string name(stem);
    name += mark;
    name += extension;
    return name;
  };
  return {.page = named("index", ".html"),
          .feed = named("feed", ".xml"),
          .nightly_totals = named("nightly-totals", ".svg"),
          .nightly_totals_narrow = named("nightly-totals-narrow", ".svg"),
          .month_race = named("month-race", ".svg"),
          .month_race_narrow = named("month-race-narrow", ".svg")};
}

std::vector<SiteFile> RenderSite(const model::HistoryView& view, const SiteTexts& texts) {
  if (texts.languages.empty()) return RenderSite(view, WithALanguage(texts));
  std::vector<SiteFile> files;
  for (std::size_t language = 0; language < texts.languages.size(); ++language) {
    const PageLanguage& own = texts.languages[language];
    const LanguageFiles names = FilesOf(texts, language);
    internal::PageCharts charts{NightlyTotalsChart(view, own, ChartWidth::kWide),
                                MonthRaceChart(view, own, ChartWidth::kWide)};
    files.push_back({names.page, internal::PageHtml(view, texts, language, charts)});
    files.push_back({names.nightly_totals, std::move(charts.nightly.svg)});
    files.push_back(
        {names.nightly_totals_narrow, NightlyTotalsChart(view, own, ChartWidth::kNarrow).svg});
    files.push_back({names.month_race, std::move(charts.race.svg)});
    files.push_back({names.month_race_narrow, MonthRaceChart(view, own, ChartWidth::kNarrow).svg});
    files.push_back({names.feed, internal::FeedXml(view, texts, language)});
  }
  files.push_back({kIconFile, internal::IconSvg()});
  return files;
}

namespace internal {

// Three bars of a podium, light on a dark tile, as a tab or a bookmark shows it.
std::string IconSvg() {
  return Markup::Verbatim(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">\n"
             "<rect width=\"32\" height=\"32\" rx=\"6\" fill=\"#1f4f9f\"/>\n"
             "<rect x=\"5\" y=\"15\" width=\"6\" height=\"11\" fill=\"#d5d9e0\"/>\n"
             "<rect x=\"13\" y=\"7\" width=\"6\" height=\"19\" fill=\"#ffd54a\"/>\n"
             "<rect x=\"21\" y=\"12\" width=\"6\" height=\"14\" fill=\"#e0a070\"/>\n"
             "</svg>\n")
      .str();
}

}  // namespace internal
}  // namespace web
