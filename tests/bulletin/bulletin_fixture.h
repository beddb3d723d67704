// SPDX-License-Identifier: MIT
// Bulletin inputs built in code: the sample board of the worked example, and helpers to vary it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_content.h"
#include "support/bytes.h"

namespace bulletin_test {

// Owns everything a BulletinContent refers to.
struct BulletinFixture {
  bulletin::BulletinTexts texts{};
  bulletin::ReportStamp stamp{};
  model::TopTable all_time_top{};
  model::TopTable period_top{};
  model::Totals totals{};

  bulletin::BulletinContent Content() const {
    return {texts, stamp, all_time_top, period_top, totals};
  }
};

// Places from 1 on; the places not given stay empty (empty name, value 0).
inline model::TopTable MakeTable(std::initializer_list<model::TopPlace> places) {
  model::TopTable table{};
  std::size_t place = 0;
  for (const model::TopPlace& entry : places) table.at(place++) = entry;
  return table;
}

// A board with ten ranked users, the stamp of a run on 15 April 1996 and an English language file.
inline BulletinFixture ExampleBulletin() {
  BulletinFixture f;
  f.texts = {"All-time top ten", "Top ten since", "Name",      "Count",     "All users",
             "Counter A",        "Time on line",  "Counter C", "Counter B", "Made"};
  f.stamp.reset_date_text = "01/03/96";
  f.stamp.today_text = "15/04/96";
  f.stamp.now_text = "23:59:07";
  f.stamp.total_time_text = "9234 t 47 min";
  f.stamp.period_time_text = "812 t 5 min";
  f.totals.ranked_count = 48210;
  f.totals.ranked_count_at_reset = 45020;
  f.totals.counter_a = 15234;
  f.totals.counter_a_at_reset = 14001;
  f.totals.counter_c = 3021;
  f.totals.counter_c_at_reset = 2876;
  f.totals.counter_b = 990;
  f.totals.counter_b_at_reset = 911;
  f.all_time_top = MakeTable({{"Alice Ames", 3120},
                              {"Bert Bolt", 2988},
                              {"Cora Cole", 2500},
                              {"Dan Dale", 2104},
                              {"Eve East", 1800},
                              {"Finn Fold", 1650},
                              {"Gro Gale", 1200},
                              {"Hal Hill", 999},
                              {"Ida Iles", 512},
                              {"Jon Jury", 87}});
  f.period_top = MakeTable({{"Cora Cole", 410},
                            {"Dan Dale", 388},
                            {"Eve East", 301},
                            {"Finn Fold", 250},
                            {"Gro Gale", 199},
                            {"Hal Hill", 150},
                            {"Ida Iles", 120},
                            {"Jon Jury", 98},
                            {"Alice Ames", 45},
                            {"Bert Bolt", 3}});
  return f;
}

// `count` characters cycling through the alphabet, so a cut shows where it happened.
inline textutil::Text255 Letters(std::size_t count) {
  textutil::Text255 text;
  for (std::size_t i = 0; i < count; ++i) text.Append(static_cast<char>('a' + i % 26));
  return text;
}

// Names and captions that fill their fields, so that the columns a figure takes show.
inline BulletinFixture LongCaptions() {
  BulletinFixture f = ExampleBulletin();
  for (auto& text : f.texts) text = Letters(80);
  for (std::size_t place = 0; place < model::kTopPlaces; ++place) {
    f.all_time_top[place].name = Letters(30);
    f.period_top[place].name = Letters(30);
  }
  return f;
}

using support::SplitCrLf;

// 1-based, inclusive column range of a line, as the layouts count columns.
inline std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
  if (first < 1 || last < first || last > line.size()) return "<outside the line>";
  return line.substr(first - 1, last - first + 1);
}

// Data that pushes every field to its limits; the layouts must keep their sizes for all of them.
struct Variant {
  const char* name;
  void (*apply)(BulletinFixture&);
};

inline constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

inline const std::vector<Variant>& DataVariants() {
  static const std::vector<Variant> variants = {
      {"worked example", [](BulletinFixture&) {}},
      {"empty language lines", [](BulletinFixture& f) { f.texts = {}; }},
      {"80-character language lines",
       [](BulletinFixture& f) {
         for (auto& text : f.texts) text = Letters(80);
       }},
      {"L10 of 48", [](BulletinFixture& f) { f.texts[9] = Letters(48); }},
      {"L10 of 49", [](BulletinFixture& f) { f.texts[9] = Letters(49); }},
      {"L10 of 50", [](BulletinFixture& f) { f.texts[9] = Letters(50); }},
      {"L10 of 51", [](BulletinFixture& f) { f.texts[9] = Letters(51); }},
      {"empty tables and zero totals",
       [](BulletinFixture& f) {
         f.all_time_top = {};
         f.period_top = {};
         f.totals = {};
       }},
      {"names of 0 to 30 characters",
       [](BulletinFixture& f) {
         for (std::size_t place = 0; place < model::kTopPlaces; ++place) {
           f.all_time_top[place].name = Letters(place * 3);
           f.period_top[place].name = Letters(30 - place * 3);
         }
       }},
      {"extreme values",
       [](BulletinFixture& f) {
         for (std::size_t place = 0; place < model::kTopPlaces; ++place) {
           f.all_time_top[place].value = place % 2 == 0 ? kMin32 : kMax32;
           f.period_top[place].value = place % 2 == 0 ? kMax32 : kMin32;
         }
         // Differences that wrap to the opposite end of the range.
         f.totals.ranked_count = kMin32;
         f.totals.ranked_count_at_reset = 1;
         f.totals.counter_a = kMax32;
         f.totals.counter_a_at_reset = -1;
         f.totals.counter_c = kMin32;
         f.totals.counter_c_at_reset = 0;
         f.totals.counter_b = -1;
         f.totals.counter_b_at_reset = kMax32;
       }},
      {"longest time texts",
       [](BulletinFixture& f) {
         f.stamp.total_time_text = "35791394 t 7 min";
         f.stamp.period_time_text = "-35791394 t -8 min";
       }},
      {"longest time texts with two-digit negative minutes",
       [](BulletinFixture& f) {
         f.stamp.total_time_text = "-35791393 t -59 min";
         f.stamp.period_time_text = "-10000000 t -10 min";
       }},
      {"longest names and captions with the longest figures",
       [](BulletinFixture& f) {
         for (auto& text : f.texts) text = Letters(80);
         for (std::size_t place = 0; place < model::kTopPlaces; ++place) {
           f.all_time_top[place] = {Letters(30), kMin32};
           f.period_top[place] = {Letters(30), kMin32};
         }
         f.totals.ranked_count = kMin32;
         f.totals.counter_a = kMin32;
         f.totals.counter_b = kMin32;
         f.totals.counter_c = kMin32;
         f.totals.ranked_count_at_reset = f.totals.counter_a_at_reset =
             f.totals.counter_b_at_reset = f.totals.counter_c_at_reset = 0;
         f.stamp.total_time_text = "-35791393 t -59 min";
         f.stamp.period_time_text = "-35791393 t -59 min";
       }},
      {"control bytes in names",
       [](BulletinFixture& f) {
         f.all_time_top[0].name = "Ann\r\nLee";
         f.period_top[0].name = "\x1b[2J\x1b[5mBlink";
         f.all_time_top[1].name = std::string_view("Nul\0Bel\aDel\x7f", 12);
         f.period_top[1].name = "Eof\x1a";
       }},
      {"empty stamp", [](BulletinFixture& f) { f.stamp = {}; }},
  };
  return variants;
}

// Figures around the width of every figure field (6, 8 and 13): each must show whole.
inline const std::vector<std::int32_t>& FiguresAroundTheFieldWidths() {
  static const std::vector<std::int32_t> figures = {
      0,         99999,     -99999,     123456,     -12345,     999999,     1000000,
      1400658,   -123456,   -999999,    1234567,    12345678,   -1234567,   99999999,
      123456789, -12345678, 1234567890, -123456789, -999999999, 2147483647, kMin32};
  return figures;
}

// Time texts from 9,999 to 35,791,394 hours, and negative ones, the longest of all last: nine
// characters of hours and three of minutes.
inline const std::vector<std::string_view>& TimeTextsAroundTheFieldWidth() {
  static const std::vector<std::string_view> texts = {
      "0 t 0 min",          "9999 t 59 min",      "10000 t 0 min",      "10000 t 47 min",
      "19786 t 14 min",     "99999 t 59 min",     "123456 t 7 min",     "1234567 t 59 min",
      "35791394 t 7 min",   "0 t -30 min",        "-9999 t -59 min",    "-10000 t -1 min",
      "-123456 t -7 min",   "-35791394 t -8 min", "-9999999 t -59 min", "-10000000 t -10 min",
      "-35791393 t -59 min"};
  return texts;
}

}  // namespace bulletin_test
