// SPDX-License-Identifier: MIT
// The charts in SVG: fixed coordinates in a viewBox, so the page scales them, and numbers
// written to one decimal, so the same figures always give the same bytes. The colours are a
// style sheet of classes, light, or dark where the viewer prefers.
#include "web/charts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "model/top_list.h"
#include "model/totals.h"
#include "web/internal/markup.h"
#include "web/internal/words.h"

namespace web {
namespace {

using internal::Day;
using internal::DayOf;
using internal::Empty;
using internal::Line;
using internal::Markup;
using internal::PageWords;
using internal::Tag;
using model::Word;

// The plot's frame in the drawing, and its text's size: the narrow drawing is shown about
// half as wide as the wide one, so its text is nearly as large in the drawing's units.
struct Frame {
  double width;
  double height;
  // `left` and `right` are x positions, `top` and `bottom` y positions, not margins. SVG's y grows
  // downwards, so `bottom` is the larger number and a higher value is drawn at a smaller y.
  double left;
  double right;
  double top;
  double bottom;
  double font;        // every text but the title
  double title_font;  // the title's
  // NightAxis spaces its labels so that no more than this many are written; it must be at least 1,
  // as it divides by it.
  std::size_t most_day_labels;
};

constexpr double kNarrowWidth = 320;
constexpr double kWideWidth = 640;

// The values fill Frame in the order of its fields, so a field added or moved there must be
// followed here. The narrow plot is 310 - 54 = 256 units wide and 228 - 58 = 170 high.
Frame NightlyFrame(ChartWidth width) {
  if (width == ChartWidth::kNarrow) return {kNarrowWidth, 300, 54, 310, 58, 228, 12, 13, 4};
  return {kWideWidth, 360, 66, 624, 58, 290, 15, 18, 6};
}

// The legend's rows under the plot: one a line.
constexpr std::size_t kRaceRows = 5;
// The 20 and 24 units added for each legend row equal the row height MonthRaceChart works out from
// the font, 12 + 8 and 15 + 9. If the font or that sum changes, these must change too, or the last
// rows may leave the drawing.
Frame RaceFrame(ChartWidth width) {
  if (width == ChartWidth::kNarrow) {
    return {kNarrowWidth, 300 + 20 * kRaceRows, 54, 310, 42, 210, 12, 13, 5};
  }
  return {kWideWidth, 350 + 24 * kRaceRows, 66, 624, 50, 270, 15, 18, 8};
}

// Light colours, and dark ones where the viewer prefers them. A line's colour comes with a
// dash pattern of its own, so two lines differ by more than hue.
constexpr internal::VerbatimLiteral kStyle =
    "text { fill: #1b1b1b; }\n"
    ".bg { fill: #ffffff; } .m { fill: #3d424a; } .g { stroke: #d5d9e0; } .a { stroke: #555555; }\n"
    ".b { fill: #3b6fb6; } .v { stroke: #b03a2e; } .vt { fill: #a3321f; }\n"
    ".s0 { stroke: #1f5fbf; } .s1 { stroke: #c0392b; } .s2 { stroke: #1e8449; }\n"
    ".s3 { stroke: #7d3c98; } .s4 { stroke: #9a6400; }\n"
    ".p0 { fill: #1f5fbf; } .p1 { fill: #c0392b; } .p2 { fill: #1e8449; }\n"
    ".p3 { fill: #7d3c98; } .p4 { fill: #9a6400; }\n"
    "@media (prefers-color-scheme: dark) {\n"
    "  text { fill: #e8eaed; }\n"
    "  .bg { fill: #17191e; } .m { fill: #c3c7ce; } .g { stroke: #3b4049; } .a { stroke: #9aa0a8; "
    "}\n"
    "  .b { fill: #6d9be0; } .v { stroke: #f08a7e; } .vt { fill: #f4a398; }\n"
    "  .s0 { stroke: #79a6f2; } .s1 { stroke: #f0816f; } .s2 { stroke: #5fcf8b; }\n"
    "  .s3 { stroke: #c99ae8; } .s4 { stroke: #e3ad4c; }\n"
    "  .p0 { fill: #79a6f2; } .p1 { fill: #f0816f; } .p2 { fill: #5fcf8b; }\n"
    "  .p3 { fill: #c99ae8; } .p4 { fill: #e3ad4c; }\n"
    "}\n";
// One pattern for each of the classes s0 to s4 and p0 to p4 in the style sheet. A further pattern
// needs its own pair of classes in both the light and the dark part. The empty one is written as
// "none" where it is used.
constexpr std::array<const char*, 5> kDashes = {"", "9 4", "2 3", "10 3 2 3", "5 5"};
constexpr std::size_t kLineStyles = kDashes.size();

// A coordinate to one decimal, "-0" never written.
Markup Num(double value) {
  // Rounding comes before the sign is looked at, so -0.04 becomes 0 tenths and prints as "0". The
  // sign is then written by itself, because -0.3 is -3 tenths and its whole part, 0, would lose
  // it. A zero decimal is left out: 12.0 gives "12".
  const long tenths = std::lround(value * 10);
  const long magnitude = tenths < 0 ? -tenths : tenths;
  Markup out = tenths < 0 ? Markup("-") : Markup();
  out.AppendNumber(magnitude / 10);
  if (magnitude % 10 != 0) {
    out += ".";
    out.AppendNumber(magnitude % 10);
  }
  return out;
}

// A generous guess of a text's width in a sans-serif font as wide as DejaVu Sans, from its
// markup (an entity counts as one character): a text that may not fit is squeezed into its room
// by textLength, so that it is never cut off at the drawing's edge.
double GuessedWidth(std::string_view markup, double font) {
  // Widths add up in ems and are scaled by the font size at the end, with 5 percent on top. "Max"
  // at size 12 gives (1.0 + 0.63 + 0.63) * 12 * 1.05, about 28.5 units.
  double ems = 0;
  for (std::size_t i = 0; i < markup.size(); ++i) {
    const auto c = static_cast<unsigned char>(markup[i]);
    // UTF-8 continuation bytes add nothing; the lead byte has already counted for the whole
    // character.
    if ((c & 0xC0) == 0x80) continue;  // inside a character
    if (c == '&') {
      // Jumping to the semicolon makes "&amp;" one character. With no semicolon after it, the
      // ampersand counts alone and the scan goes on with the next byte.
      const std::size_t end = markup.find(';', i);
      if (end != std::string_view::npos) i = end;
      ems += 0.8;
    } else if (c == ' ') {
      ems += 0.33;
    } else if (c == 'M' || c == 'W' || c == 'm' || c == 'w') {
      ems += 1.0;
    } else if (c == 'i' || c == 'l' || c == 'j' || c == '.' || c == ',' || c == ':' || c == '\'' ||
               c == '|' || c == '!') {
      ems += 0.32;
    } else if (c >= 'a' && c <= 'z') {
      ems += 0.63;
    } else if (c >= '0' && c <= '9') {
      ems += 0.64;
    } else {
      ems += 0.78;  // capitals, letters beyond ASCII, signs
    }
  }
  return ems * font * 1.05;
}

// A text that starts at x and must end by `room` after it.
Markup FittedText(double x, double y, const Markup& text, double font, double room,
                  const Markup& css_class = Markup("t")) {
  // textLength is set only when the guess exceeds the room, because it also stretches: on a short
  // name it would pull the letters apart to fill the whole width.
  if (GuessedWidth(text.str(), font) > room) {
    return Line(Tag("text",
                    {{"x", Num(x)},
                     {"y", Num(y)},
                     {"font-size", Num(font)},
                     {"textLength", Num(room)},
                     {"lengthAdjust", "spacingAndGlyphs"},
                     {"class", css_class}},
                    text));
  }
  return Line(Tag("text",
                  {{"x", Num(x)}, {"y", Num(y)}, {"font-size", Num(font)}, {"class", css_class}},
                  text));
}

// The axis's top and step: 1, 2 or 5 times a power of ten, at most five steps to the top.
struct Scale {
  // `top` is a whole multiple of `step` and both are at least 1. YOf divides by `top`, and
  // ValueAxis relies on the multiple to end on a line exactly at the top.
  std::int64_t top = 1;
  std::int64_t step = 1;
};
// Tries steps 1, 2, 5, 10, 20, 50 and so on, and takes the first that covers the value in five
// steps or fewer. For 37, steps of 1, 2 and 5 need 37, 19 and 8, while 10 needs 4, so the axis
// runs to 40 by 10. For 7, a step of 2 needs 4, so the top is 8.
Scale NiceScale(std::int64_t largest) {
  // An empty or all-zero chart still gets an axis from 0 to 1, so the top cannot be zero.
  if (largest < 1) largest = 1;
  std::int64_t power = 1;
  while (true) {
    for (const std::int64_t factor : {1, 2, 5}) {
      const std::int64_t step = factor * power;
      // Division rounded up, so the top is not below the largest value.
      const std::int64_t steps = (largest + step - 1) / step;
      if (steps <= 5) return {steps * step, step};
    }
    power *= 10;
  }
}

// Leaves the svg element open: the caller must append "</svg>" on each path that returns. The
// title and alternative text go in as markup, so any escaping has to be done before the call.
Markup Header(const Frame& frame, const Markup& title, const Markup& alt,
              const PageLanguage& language) {
  Markup out = Markup::Verbatim("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  const Markup box = Markup("0 0 ") + Num(frame.width) + Markup(" ") + Num(frame.height);
  // The ids "t" and "d" in aria-labelledby must match those of the title and desc elements below,
  // from which a screen reader takes the image's name.
  out += Line(Markup::Verbatim("<svg xmlns=\"http://www.w3.org/2000/svg\"") +
              Markup::Verbatim(" viewBox=\"") + box + Markup::Verbatim("\" width=\"") +
              Num(frame.width) + Markup::Verbatim("\" height=\"") + Num(frame.height) +
              Markup::Verbatim("\" role=\"img\" aria-labelledby=\"t d\" lang=\"") +
              Markup::Escape(language.lang) +
              Markup::Verbatim("\" font-family=\"sans-serif\" font-size=\"") + Num(frame.font) +
              Markup::Verbatim("\">"));
  out += Line(Tag("title", {{"id", "t"}}, title));
  out += Line(Tag("desc", {{"id", "d"}}, alt));
  out += Line(Tag("style", {}, Markup::Verbatim(kStyle)));
  out += Line(Empty("rect", {{"class", "bg"}, {"width", "100%"}, {"height", "100%"}}));
  // The title starts 14 units in and may use the width less 28, which leaves the same margin on
  // the right.
  out += FittedText(14, frame.title_font + 10, title, frame.title_font, frame.width - 28);
  return out;
}

// Value 0 lies on `bottom` and the scale's top on `top`. In the narrow nightly frame with a top of
// 40, the value 10 lies at 228 - 170 * 10 / 40 = 185.5.
double YOf(const Frame& frame, std::int64_t value, const Scale& scale) {
  return frame.bottom -
         (frame.bottom - frame.top) * static_cast<double>(value) / static_cast<double>(scale.top);
}

// The value axis: grid lines and their numbers, and the axis's name turned upright.
Markup ValueAxis(const Frame& frame, const Scale& scale, const Markup& name) {
  Markup out;
  // The top is included, and with five steps at most that makes no more than six lines. The line
  // at 0 takes the axis's class instead of the grid's.
  for (std::int64_t value = 0; value <= scale.top; value += scale.step) {
    const Markup y = Num(YOf(frame, value, scale));
    out += Line(Empty("line", {{"class", value == 0 ? Markup("a") : Markup("g")},
                               {"x1", Num(frame.left)},
                               {"y1", y},
                               {"x2", Num(frame.right)},
                               {"y2", y}}));
    // A text's y is its baseline, so a third of the font size is added to bring the digits level
    // with their grid line.
    out += Line(Tag("text",
                    {{"class", "m"},
                     {"x", Num(frame.left - 5)},
                     {"y", Num(YOf(frame, value, scale) + frame.font / 3)},
                     {"text-anchor", "end"}},
                    Markup::Number(value)));
  }
  const Markup middle = Num((frame.top + frame.bottom) / 2);
  const Markup x = Num(frame.font);
  // The rotation is given the text's own anchor as its centre; without it the text would turn
  // about the drawing's origin and land elsewhere.
  out += Line(Tag("text",
                  {{"class", "m"},
                   {"x", x},
                   {"y", middle},
                   {"transform", Markup("rotate(-90 ") + x + Markup(" ") + middle + Markup(")")},
                   {"text-anchor", "middle"}},
                  name));
  return out;
}

// Every step-th night's day under the axis, counted back from the last so tonight has one.
Markup NightAxis(const Frame& frame, const std::vector<double>& xs,
                 const std::vector<Markup>& labels, const Markup& name) {
  Markup out;
  const std::size_t count = xs.size();
  const std::size_t most = frame.most_day_labels;
  // Rounded up so the labels do not exceed the limit. With 30 nights and a limit of 4 the step is
  // 33 / 4 = 8, and the nights at index 29, 21, 13 and 5 are labelled. `labels` must hold an entry
  // for each position in `xs`.
  const std::size_t step = count <= most ? 1 : (count + most - 1) / most;
  for (std::size_t i = 0; i < count; ++i) {
    if ((count - 1 - i) % step != 0) continue;
    out += Line(Empty("line", {{"class", "a"},
                               {"x1", Num(xs[i])},
                               {"y1", Num(frame.bottom)},
                               {"x2", Num(xs[i])},
                               {"y2", Num(frame.bottom + 5)}}));
    // Kept inside the drawing: a label at either end is moved in by what it would stick out.
    const double half = GuessedWidth(labels[i].str(), frame.font) / 2;
    // Only the label moves; its tick stays at the night's position. std::clamp needs its lower
    // bound not above the upper, so a label has to be narrower than the drawing less 4 units.
    const double x = std::clamp(xs[i], half + 2, frame.width - half - 2);
    out += Line(Tag("text",
                    {{"class", "m"},
                     {"x", Num(x)},
                     {"y", Num(frame.bottom + 6 + frame.font)},
                     {"text-anchor", "middle"}},
                    labels[i]));
  }
  // MonthRaceChart repeats this offset below the plot to place its legend, so the two must change
  // together.
  out += Line(Tag("text",
                  {{"class", "m"},
                   {"x", Num((frame.left + frame.right) / 2)},
                   {"y", Num(frame.bottom + 12 + 2.4 * frame.font)},
                   {"text-anchor", "middle"}},
                  name));
  return out;
}

Markup NoData(const Frame& frame, const Markup& words) {
  return Line(Tag("text",
                  {{"class", "m"},
                   {"x", Num((frame.left + frame.right) / 2)},
                   {"y", Num((frame.top + frame.bottom) / 2)},
                   {"text-anchor", "middle"}},
                  words));
}

// The race carries only its list, so its counter is looked up in the first table with the same
// list. If no table has it, the race is shown as calls.
model::Counter RaceCounter(const model::HistoryView& view) {
  for (const model::RunTable& table : view.tables) {
    if (table.list == view.race_list) return table.counter;
  }
  return model::Counter::kCalls;
}

// The 's' classes set a stroke and the 'p' classes a fill: lines take the first, markers the
// second. The number must be below kLineStyles to have a colour.
Markup StyleClass(char kind, std::size_t line) {
  return (kind == 's' ? Markup("s") : Markup("p")) +
         Markup::Number(static_cast<std::int64_t>(line));
}

}  // namespace

// Reads the same frame as the chart itself, so the size reported agrees with the width and height
// written in the SVG. The frames hold whole numbers, so the casts lose nothing.
ChartSize NightlyTotalsSize(ChartWidth width) {
  const Frame frame = NightlyFrame(width);
  return {static_cast<int>(frame.width), static_cast<int>(frame.height)};
}

ChartSize MonthRaceSize(ChartWidth width) {
  const Frame frame = RaceFrame(width);
  return {static_cast<int>(frame.width), static_cast<int>(frame.height)};
}

// The nights' running sums become differences, which give the scale, the average and the
// alternative text before anything is drawn. The first night serves only as a starting point: n
// nights make n - 1 columns, and fewer than two take the no-data path.
Chart NightlyTotalsChart(const model::HistoryView& view, const PageLanguage& language,
                         ChartWidth width) {
  const PageWords words(language);
  const Frame frame = NightlyFrame(width);
  const std::vector<model::NightTotals>& nights = view.nights;
  // A pointer to the calls member of the totals, applied with `.*` below.
  const auto calls = model::FieldsOf(model::Counter::kCalls).value;

  // A night's calls are its sum less the night before's; a sum that fell (a user deleted)
  // tells nothing of the calls, so that night has no bar.
  std::vector<std::optional<std::int32_t>> per_night;
  // Kept in step with `per_night`: index i in both belongs to nights[i + 1]. A night without a bar
  // still gets its label, or later dates would shift to the wrong column.
  std::vector<Markup> labels;
  for (std::size_t i = 1; i < nights.size(); ++i) {
    const std::int32_t calls_between =
        model::WrappingSub(nights[i].totals.*calls, nights[i - 1].totals.*calls);
    per_night.push_back(calls_between >= 0 ? std::optional(calls_between) : std::nullopt);
    labels.push_back(words.ShortDate(DayOf(nights[i].time)));
  }

  std::int64_t largest = 0;
  std::int64_t sum = 0;
  std::size_t counted = 0;
  std::size_t largest_at = 0;
  for (std::size_t i = 0; i < per_night.size(); ++i) {
    // Tests whether there is a figure, not whether it is zero: a night with 0 calls counts in the
    // average, one whose sum fell does not.
    if (!per_night[i]) continue;
    sum += *per_night[i];
    ++counted;
    // The first night counted is taken even at 0 calls; otherwise `largest_at` could stay on an
    // earlier night that has no figure. The strict comparison keeps the earliest night on a tie.
    if (*per_night[i] > largest || counted == 1) {
      largest = *per_night[i];
      largest_at = i;
    }
  }
  // Counts the columns, including those without a figure, while the average below divides only by
  // the nights that have one.
  const auto count = Markup::Number(static_cast<std::int64_t>(per_night.size()));
  // Half the divisor is added to round to the nearest whole number: 7 calls over 2 nights give (7
  // + 1) / 2 = 4. This works because the sum has no negative parts. The test for zero avoids a
  // division by zero.
  const std::int64_t average = counted == 0 ? 0
                                            : (sum + static_cast<std::int64_t>(counted) / 2) /
                                                  static_cast<std::int64_t>(counted);

  Markup alt;
  if (counted == 0) {
    alt = words(Word::kNightlyAltEmpty);
  } else {
    alt = words.Fill(Word::kNightlyAlt, {{"{count}", count},
                                         {"{first}", labels.front()},
                                         {"{last}", labels.back()},
                                         {"{average}", Markup::Number(average)},
                                         {"{most}", Markup::Number(largest)},
                                         {"{most_day}", labels[largest_at]}});
    // The last column is tonight, and its sentence is left out when its sum fell. A night with 0
    // calls still has one.
    if (per_night.back()) {
      alt += Markup(" ") +
             words.Fill(Word::kNightlyAltTonight, {{"{count}", Markup::Number(*per_night.back())}});
    }
  }

  const Scale scale = NiceScale(largest);
  Markup svg = Header(frame, words.Fill(Word::kNightlyTitle, {{"{count}", count}}), alt, language);
  svg += ValueAxis(frame, scale, words(Word::kNightlyAxis));
  if (counted == 0) {
    svg += NoData(frame, words(Word::kNotEnoughNights));
  } else {
    // Each night gets an equal band, of which the bar takes the middle 70 percent. With 30 columns
    // in the narrow frame a band is 256 / 30, about 8.5 units, and a bar about 6.
    const double band = (frame.right - frame.left) / static_cast<double>(per_night.size());
    std::vector<double> centres;
    Markup bars;
    for (std::size_t i = 0; i < per_night.size(); ++i) {
      const double centre = frame.left + band * (static_cast<double>(i) + 0.5);
      // Added before the test for a missing bar, since NightAxis pairs each centre with the label
      // at the same index.
      centres.push_back(centre);
      if (!per_night[i] || *per_night[i] == 0) continue;
      const double y = YOf(frame, *per_night[i], scale);
      bars += Line(Empty("rect", {{"x", Num(centre - band * 0.35)},
                                  {"y", Num(y)},
                                  {"width", Num(band * 0.7)},
                                  {"height", Num(frame.bottom - y)}}));
    }
    svg += Line(Tag("g", {{"class", "b"}}, Line(Markup()) + std::move(bars)));
    // SVG paints in document order, so the average line, added after the bars, stays visible
    // across them.
    const Markup y = Num(YOf(frame, average, scale));
    const auto dashed = [&](double x1, const Markup& y1, double x2) {
      return Line(Empty("line", {{"class", "v"},
                                 {"x1", Num(x1)},
                                 {"y1", y1},
                                 {"x2", Num(x2)},
                                 {"y2", y1},
                                 {"stroke-width", "1.5"},
                                 {"stroke-dasharray", "6 4"}}));
    };
    svg += dashed(frame.left, y, frame.right);
    // Its key above the plot, where no bar reaches, at the plot's left under the title.
    const double key_y = frame.top - 6;
    // A 30-unit sample of the line, raised by a third of the font size to run through the middle
    // of its words. The words begin 6 units after it, and their room ends at the plot's right
    // edge.
    svg += dashed(frame.left, Num(key_y - frame.font / 3), frame.left + 30);
    svg += FittedText(frame.left + 36, key_y,
                      words.Fill(Word::kAverage, {{"{count}", Markup::Number(average)}}),
                      frame.font, frame.right - frame.left - 36, Markup("vt"));
    svg += NightAxis(frame, centres, labels, words(Word::kNightAxis));
  }
  svg += Markup::Verbatim("</svg>\n");
  return {std::move(svg).str(), std::move(alt).str()};
}

// `month_nights` gives the columns, and each line in `month_race` holds an optional value per
// night, matched by index. The lines supply the scale and the alternative text first, then the
// curves, and last the legend with the same styles.
Chart MonthRaceChart(const model::HistoryView& view, const PageLanguage& language,
                     ChartWidth width) {
  const PageWords words(language);
  const Frame frame = RaceFrame(width);
  const model::Counter counter = RaceCounter(view);
  const Markup caption = words.Caption(view.race_list, counter);
  const Day today = DayOf(view.time);
  const Markup month = words.Fill(Word::kMonthPeriod, {{"{month}", words.MonthName(today.month)},
                                                       {"{year}", Markup::Number(today.year)}});
  const std::size_t nights = view.month_nights.size();
  // The race holds five at most; more would have no row of the legend.
  const std::size_t lines = std::min(view.month_race.size(), kRaceRows);

  std::int64_t largest = 0;
  for (std::size_t l = 0; l < lines; ++l) {
    const model::RaceLine& line = view.month_race[l];
    // A line may hold fewer or more values than there are nights; the smaller count keeps both
    // indexes in range here and in the drawing loop.
    for (std::size_t i = 0; i < std::min(nights, line.values.size()); ++i) {
      if (line.values[i]) {
        // The scale is built from converted values, and the points below must go through the same
        // ShownValue with the same counter, or they would not match the axis.
        largest = std::max<std::int64_t>(largest, model::ShownValue(counter, *line.values[i]));
      }
    }
  }
  // Used for both the alternative text and the legend, so the two agree on tonight's standing.
  const auto tonight_of = [&](const model::RaceLine& line) {
    // The order of the tests matters: with no nights, `nights - 1` would wrap to a huge index, and
    // a short line has no entry for tonight. Only then is the entry asked whether it holds a
    // value.
    const bool placed = nights > 0 && line.values.size() >= nights && line.values[nights - 1];
    return placed ? internal::ShownNumber(counter, *line.values[nights - 1])
                  : words(Word::kNotPlaced);
  };

  Markup alt;
  // The other branch takes the front and back of `month_nights`, which must not be done on an
  // empty vector.
  if (lines == 0 || nights == 0) {
    alt = words.Fill(Word::kRaceAltEmpty, {{"{month}", month}, {"{list}", caption}});
  } else {
    Markup standings;
    for (std::size_t l = 0; l < lines; ++l) {
      const model::RaceLine& line = view.month_race[l];
      if (l > 0) standings += Markup("; ");
      standings += words.Name(line.name) + Markup(" ") + tonight_of(line);
    }
    alt =
        words.Fill(Word::kRaceAlt, {{"{month}", month},
                                    {"{list}", caption},
                                    {"{count}", Markup::Number(static_cast<std::int64_t>(lines))},
                                    {"{first}", words.ShortDate(DayOf(view.month_nights.front()))},
                                    {"{last}", words.ShortDate(DayOf(view.month_nights.back()))},
                                    {"{standings}", standings}});
  }

  const Scale scale = NiceScale(largest);
  Markup svg =
      Header(frame, words.Fill(Word::kRaceTitle, {{"{list}", caption}, {"{month}", month}}), alt,
             language);
  svg += ValueAxis(frame, scale,
                   words.Fill(Word::kRaceAxis, {{"{value}", words.ValueHeading(counter)}}));
  // The title, description and an axis from 0 to 1 are already in place, so an empty race still
  // gives a complete drawing. Returning here also keeps the legend from being drawn.
  if (lines == 0 || nights == 0) {
    svg += NoData(frame, words(Word::kRaceEmpty));
    svg += Markup::Verbatim("</svg>\n");
    return {std::move(svg).str(), std::move(alt).str()};
  }

  std::vector<double> xs;
  std::vector<Markup> labels;
  for (std::size_t i = 0; i < nights; ++i) {
    // A single night goes in the middle, where the formula would divide by zero. Otherwise the
    // first and last nights lie on the plot's edges: three nights in the narrow frame are at 54,
    // 182 and 310.
    xs.push_back(nights == 1 ? (frame.left + frame.right) / 2
                             : frame.left + (frame.right - frame.left) * static_cast<double>(i) /
                                                static_cast<double>(nights - 1));
    // The day alone is enough, as the axis's name below gives the month.
    labels.push_back(Markup::Number(view.month_nights[i].day));
  }
  svg += NightAxis(frame, xs, labels, words.Fill(Word::kRaceNightAxis, {{"{month}", month}}));

  for (std::size_t l = 0; l < lines; ++l) {
    const model::RaceLine& line = view.month_race[l];
    const std::size_t style = l % kLineStyles;
    const Markup dash = Markup::Escape(kDashes[style]);
    Markup points;
    Markup markers;
    // Ends the current run of points. A space stands only between two points, so finding one means
    // there are at least two and a line can be drawn; a single point is shown by its marker alone.
    // `points` is then replaced, since it may have been moved from.
    const auto flush = [&] {
      if (points.str().find(' ') != std::string::npos) {
        svg +=
            Line(Empty("polyline", {{"class", StyleClass('s', style)},
                                    {"points", std::move(points)},
                                    {"fill", "none"},
                                    {"stroke-width", "2.5"},
                                    {"stroke-dasharray", dash.empty() ? Markup("none") : dash}}));
      }
      points = Markup();
    };
    for (std::size_t i = 0; i < std::min(nights, line.values.size()); ++i) {
      // A night without a value breaks the line instead of being bridged. Values 5, 7, none, 9
      // give one line through the first two and three markers.
      if (!line.values[i]) {
        flush();
        continue;
      }
      const double y = YOf(frame, model::ShownValue(counter, *line.values[i]), scale);
      if (!points.empty()) points += Markup(" ");
      points += Num(xs[i]) + Markup(",") + Num(y);
      markers += Empty("circle", {{"cx", Num(xs[i])}, {"cy", Num(y)}, {"r", "3"}});
    }
    // The last run has no gap after it to end it, so without this call the line up to tonight
    // would be missing.
    flush();
    if (!markers.empty()) {
      // The markers are gathered apart and added after this line's polylines, so they are painted
      // over them.
      svg += Line(Tag("g", {{"class", StyleClass('p', style)}}, std::move(markers)));
    }
  }

  // The legend: a row for each line under the plot, its colour and dashes, its name and
  // tonight's value.
  const double row_height = frame.font + (width == ChartWidth::kNarrow ? 8 : 9);
  // Starts from the baseline of the night axis's name and goes one row and 4 units further down.
  // In the narrow drawing that is 210 + 12 + 28.8 + 20 + 4 = 274.8, and the fifth row lies at
  // 354.8 of 400.
  const double first_row = frame.bottom + 12 + 2.4 * frame.font + row_height + 4;
  for (std::size_t l = 0; l < lines; ++l) {
    const model::RaceLine& line = view.month_race[l];
    // Must be the same choice as in the drawing loop, or a name would stand beside another line's
    // colour and dashes.
    const std::size_t style = l % kLineStyles;
    const Markup dash = Markup::Escape(kDashes[style]);
    const double y = first_row + row_height * static_cast<double>(l);
    const Markup mid = Num(y - frame.font / 3);
    // The sample lies left of the plot's edge, from 40 to 8 units before it, with the marker at
    // its midpoint, 24 before. The names can then start level with the plot.
    svg += Line(Empty("line", {{"class", StyleClass('s', style)},
                               {"x1", Num(frame.left - 40)},
                               {"y1", mid},
                               {"x2", Num(frame.left - 8)},
                               {"y2", mid},
                               {"stroke-width", "2.5"},
                               {"stroke-dasharray", dash.empty() ? Markup("none") : dash}}));
    svg += Line(Empty("circle", {{"class", StyleClass('p', style)},
                                 {"cx", Num(frame.left - 24)},
                                 {"cy", mid},
                                 {"r", "3"}}));
    const Markup text = words.Name(line.name) + Markup(" ") + tonight_of(line);
    // A long name is squeezed to end 10 units before the drawing's right edge; in the narrow
    // drawing its room is 320 - 54 - 10 = 256 units.
    svg += FittedText(frame.left, y, text, frame.font, frame.width - frame.left - 10);
  }
  svg += Markup::Verbatim("</svg>\n");
  return {std::move(svg).str(), std::move(alt).str()};
}

}  // namespace web
