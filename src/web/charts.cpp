// SPDX-License-Identifier: MIT
// The charts in SVG: fixed coordinates in a viewBox, so the page scales them, and numbers
// written to one decimal, so the same figures always give the same bytes.
#include "web/charts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/top_list.h"
#include "model/totals.h"
#include "web/internal/html_text.h"

namespace web {
namespace {

using internal::Day;
using internal::DayOf;
using internal::EscapeName;
using internal::EscapeUtf8;
using internal::ShortDay;

constexpr double kWidth = 640;
constexpr double kHeight = 360;
constexpr double kTop = 48;
constexpr double kBottom = 296;
constexpr double kLeft = 60;

// A coordinate to one decimal, "-0" never written.
std::string Num(double value) {
  const long tenths = std::lround(value * 10);
  std::string out = tenths < 0 ? "-" : "";
  const long magnitude = tenths < 0 ? -tenths : tenths;
  out += std::to_string(magnitude / 10);
  if (magnitude % 10 != 0) {
    out += '.';
    out += std::to_string(magnitude % 10);
  }
  return out;
}

// The axis's top and step: 1, 2 or 5 times a power of ten, at most five steps to the top.
struct Scale {
  std::int64_t top = 1;
  std::int64_t step = 1;
};
Scale NiceScale(std::int64_t largest) {
  if (largest < 1) largest = 1;
  std::int64_t power = 1;
  while (true) {
    for (const std::int64_t factor : {1, 2, 5}) {
      const std::int64_t step = factor * power;
      const std::int64_t steps = (largest + step - 1) / step;
      if (steps <= 5) return {steps * step, step};
    }
    power *= 10;
  }
}

std::string Header(const std::string& title, const std::string& alt) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + Num(kWidth) + " " +
         Num(kHeight) + "\" width=\"" + Num(kWidth) + "\" height=\"" + Num(kHeight) +
         "\" role=\"img\" aria-labelledby=\"t d\" font-family=\"sans-serif\" font-size=\"14\">\n";
  out += "<title id=\"t\">" + title + "</title>\n";
  out += "<desc id=\"d\">" + alt + "</desc>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += "<text x=\"16\" y=\"28\" font-size=\"18\" font-weight=\"bold\" fill=\"#1b1b1b\">" + title +
         "</text>\n";
  return out;
}

double YOf(std::int64_t value, const Scale& scale) {
  return kBottom - (kBottom - kTop) * static_cast<double>(value) / static_cast<double>(scale.top);
}

// The value axis: grid lines and their numbers, and the axis's name turned upright.
std::string ValueAxis(const Scale& scale, double right, const std::string& name) {
  std::string out;
  for (std::int64_t value = 0; value <= scale.top; value += scale.step) {
    const std::string y = Num(YOf(value, scale));
    out += "<line x1=\"" + Num(kLeft) + "\" y1=\"" + y + "\" x2=\"" + Num(right) + "\" y2=\"" + y +
           "\" stroke=\"" + (value == 0 ? "#555555" : "#d5d9e0") + "\"/>\n";
    out += "<text x=\"" + Num(kLeft - 6) + "\" y=\"" + Num(YOf(value, scale) + 4) +
           "\" text-anchor=\"end\" fill=\"#333333\">" + std::to_string(value) + "</text>\n";
  }
  const std::string middle = Num((kTop + kBottom) / 2);
  out += "<text x=\"18\" y=\"" + middle + "\" transform=\"rotate(-90 18 " + middle +
         ")\" text-anchor=\"middle\" fill=\"#333333\">" + name + "</text>\n";
  return out;
}

// Every step-th night's day under the axis, counted back from the last so tonight has one.
std::string NightAxis(const std::vector<double>& xs, const std::vector<std::string>& labels,
                      std::size_t most, double right, const std::string& name) {
  std::string out;
  const std::size_t count = xs.size();
  const std::size_t step = count <= most ? 1 : (count + most - 1) / most;
  for (std::size_t i = 0; i < count; ++i) {
    if ((count - 1 - i) % step != 0) continue;
    out += "<line x1=\"" + Num(xs[i]) + "\" y1=\"" + Num(kBottom) + "\" x2=\"" + Num(xs[i]) +
           "\" y2=\"" + Num(kBottom + 5) + "\" stroke=\"#555555\"/>\n";
    out += "<text x=\"" + Num(xs[i]) + "\" y=\"" + Num(kBottom + 20) +
           "\" text-anchor=\"middle\" fill=\"#333333\">" + labels[i] + "</text>\n";
  }
  out += "<text x=\"" + Num((kLeft + right) / 2) + "\" y=\"" + Num(kBottom + 46) +
         "\" text-anchor=\"middle\" fill=\"#333333\">" + name + "</text>\n";
  return out;
}

std::string NoData(double right, const std::string& words) {
  return "<text x=\"" + Num((kLeft + right) / 2) + "\" y=\"" + Num((kTop + kBottom) / 2) +
         "\" text-anchor=\"middle\" fill=\"#555555\">" + words + "</text>\n";
}

// A line's look: a colour and a dash pattern of its own, so two lines differ by more than hue.
struct LineStyle {
  const char* colour;
  const char* dash;  // empty: solid
};
constexpr LineStyle kLineStyles[] = {{"#1f5fbf", ""},
                                     {"#c0392b", "9 4"},
                                     {"#1e8449", "2 3"},
                                     {"#7d3c98", "10 3 2 3"},
                                     {"#9a6400", "5 5"}};

}  // namespace

Chart NightlyTotalsChart(const model::HistoryView& view) {
  constexpr double kRight = 624;
  const std::vector<model::NightTotals>& nights = view.nights;
  const auto calls = model::FieldsOf(model::Counter::kCalls).value;

  // A night's calls are its sum less the night before's; a sum that fell (a user deleted)
  // tells nothing of the calls, so that night has no bar.
  std::vector<std::optional<std::int32_t>> per_night;
  std::vector<std::string> labels;
  for (std::size_t i = 1; i < nights.size(); ++i) {
    const std::int32_t calls_between =
        model::WrappingSub(nights[i].totals.*calls, nights[i - 1].totals.*calls);
    per_night.push_back(calls_between >= 0 ? std::optional(calls_between) : std::nullopt);
    labels.push_back(ShortDay(DayOf(nights[i].time)));
  }

  std::int64_t largest = 0;
  std::int64_t sum = 0;
  std::size_t counted = 0;
  std::size_t largest_at = 0;
  for (std::size_t i = 0; i < per_night.size(); ++i) {
    if (!per_night[i]) continue;
    sum += *per_night[i];
    ++counted;
    if (*per_night[i] > largest || counted == 1) {
      largest = *per_night[i];
      largest_at = i;
    }
  }

  Chart chart;
  const std::string title =
      "Calls per night, the last " + std::to_string(per_night.size()) + " nights";
  if (counted == 0) {
    chart.alt = "Bar chart of the calls per night: the history has no two nights yet.";
  } else {
    const std::int64_t average =
        (sum + static_cast<std::int64_t>(counted) / 2) / static_cast<std::int64_t>(counted);
    chart.alt = "Bar chart of the calls per night over the last " +
                std::to_string(per_night.size()) + " nights, " + labels.front() + " to " +
                labels.back() + ": " + std::to_string(average) + " a night on average, most " +
                std::to_string(largest) + " on " + labels[largest_at];
    if (per_night.back()) chart.alt += ", tonight " + std::to_string(*per_night.back());
    chart.alt += ".";
  }

  const Scale scale = NiceScale(largest);
  std::string& svg = chart.svg;
  svg = Header(title, chart.alt);
  svg += ValueAxis(scale, kRight, "Calls per night");
  if (counted == 0) {
    svg += NoData(kRight, "Not enough nights yet");
  } else {
    const double band = (kRight - kLeft) / static_cast<double>(per_night.size());
    std::vector<double> centres;
    svg += "<g fill=\"#3b6fb6\">\n";
    for (std::size_t i = 0; i < per_night.size(); ++i) {
      const double centre = kLeft + band * (static_cast<double>(i) + 0.5);
      centres.push_back(centre);
      if (!per_night[i] || *per_night[i] == 0) continue;
      const double y = YOf(*per_night[i], scale);
      svg += "<rect x=\"" + Num(centre - band * 0.35) + "\" y=\"" + Num(y) + "\" width=\"" +
             Num(band * 0.7) + "\" height=\"" + Num(kBottom - y) + "\"/>\n";
    }
    svg += "</g>\n";
    const std::int64_t average =
        (sum + static_cast<std::int64_t>(counted) / 2) / static_cast<std::int64_t>(counted);
    const std::string y = Num(YOf(average, scale));
    svg += "<line x1=\"" + Num(kLeft) + "\" y1=\"" + y + "\" x2=\"" + Num(kRight) + "\" y2=\"" + y +
           "\" stroke=\"#b03a2e\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>\n";
    // Its key above the plot, where no bar reaches.
    svg += "<line x1=\"" + Num(kRight - 130) + "\" y1=\"" + Num(kTop - 15) + "\" x2=\"" +
           Num(kRight - 100) + "\" y2=\"" + Num(kTop - 15) +
           "\" stroke=\"#b03a2e\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>\n";
    svg += "<text x=\"" + Num(kRight - 94) + "\" y=\"" + Num(kTop - 10) +
           "\" fill=\"#b03a2e\">average " + std::to_string(average) + "</text>\n";
    svg += NightAxis(centres, labels, 6, kRight, "Night of the run");
  }
  svg += "</svg>\n";
  return chart;
}

Chart MonthRaceChart(const model::HistoryView& view, const SiteTexts& texts) {
  constexpr double kRight = 430;
  constexpr double kLabelX = 440;
  constexpr double kLabelGap = 15;

  model::Counter counter = model::Counter::kCalls;
  for (const model::RunTable& table : view.tables) {
    if (table.list == view.race_list) {
      counter = table.counter;
      break;
    }
  }
  const internal::ListWords words = internal::WordsOf(texts, view.race_list, counter);
  const Day today = DayOf(view.time);
  const std::string month =
      std::string(internal::MonthName(today.month)) + " " + std::to_string(today.year);
  const std::string caption = EscapeUtf8(words.caption);
  const std::size_t nights = view.month_nights.size();

  std::int64_t largest = 0;
  for (const model::RaceLine& line : view.month_race) {
    for (std::size_t i = 0; i < std::min(nights, line.values.size()); ++i) {
      if (line.values[i])
        largest = std::max<std::int64_t>(largest, model::ShownValue(counter, *line.values[i]));
    }
  }

  Chart chart;
  const std::string title = caption + ": the race of " + month;
  if (view.month_race.empty() || nights == 0) {
    chart.alt = "Line chart of the race of " + month + " in " + caption + ": no one yet.";
  } else {
    chart.alt = "Line chart of the race of " + month + " in " + caption + ", the top " +
                std::to_string(view.month_race.size()) + " night by night from " +
                ShortDay(DayOf(view.month_nights.front())) + " to " +
                ShortDay(DayOf(view.month_nights.back())) + ". Tonight:";
    for (std::size_t l = 0; l < view.month_race.size(); ++l) {
      const model::RaceLine& line = view.month_race[l];
      chart.alt += (l == 0 ? " " : "; ") + EscapeName(line.name) + " ";
      const bool tonight = line.values.size() >= nights && line.values[nights - 1];
      chart.alt +=
          tonight ? internal::ShownNumber(counter, *line.values[nights - 1]) : "not placed";
    }
    chart.alt += ".";
  }

  const Scale scale = NiceScale(largest);
  std::string& svg = chart.svg;
  svg = Header(title, chart.alt);
  svg += ValueAxis(scale, kRight, EscapeUtf8(words.value_heading) + " this month");
  if (view.month_race.empty() || nights == 0) {
    svg += NoData(kRight, "No one yet this month");
    svg += "</svg>\n";
    return chart;
  }

  std::vector<double> xs;
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < nights; ++i) {
    xs.push_back(nights == 1 ? (kLeft + kRight) / 2
                             : kLeft + (kRight - kLeft) * static_cast<double>(i) /
                                           static_cast<double>(nights - 1));
    labels.push_back(std::to_string(view.month_nights[i].day));
  }
  svg += NightAxis(xs, labels, 8, kRight, "Night of " + month);

  // The labels sit right of the plot at the height of each line's last value, pushed apart
  // where two would overlap.
  struct Label {
    std::size_t line;
    double y;
    double last_x;
    double last_y;
    std::size_t last_night;
  };
  std::vector<Label> ends;
  for (std::size_t l = 0; l < view.month_race.size(); ++l) {
    const model::RaceLine& line = view.month_race[l];
    const LineStyle& style = kLineStyles[l % std::size(kLineStyles)];
    std::string dash;
    if (*style.dash != '\0') dash = std::string(" stroke-dasharray=\"") + style.dash + "\"";
    std::string points;
    std::string markers;
    std::optional<Label> end;
    const auto flush = [&] {
      if (points.find(' ') != std::string::npos) {
        svg += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + style.colour +
               "\" stroke-width=\"2.5\"" + dash + "/>\n";
      }
      points.clear();
    };
    for (std::size_t i = 0; i < std::min(nights, line.values.size()); ++i) {
      if (!line.values[i]) {
        flush();
        continue;
      }
      const double y = YOf(model::ShownValue(counter, *line.values[i]), scale);
      if (!points.empty()) points += ' ';
      points += Num(xs[i]) + "," + Num(y);
      markers += "<circle cx=\"" + Num(xs[i]) + "\" cy=\"" + Num(y) + "\" r=\"3\"/>";
      end = Label{l, y, xs[i], y, i};
    }
    flush();
    if (!markers.empty()) {
      svg += "<g fill=\"" + std::string(style.colour) + "\">" + markers + "</g>\n";
    }
    if (end) ends.push_back(*end);
  }

  std::sort(ends.begin(), ends.end(), [](const Label& a, const Label& b) {
    return a.y < b.y || (a.y == b.y && a.line < b.line);
  });
  for (std::size_t i = 1; i < ends.size(); ++i) {
    ends[i].y = std::max(ends[i].y, ends[i - 1].y + kLabelGap);
  }
  if (!ends.empty() && ends.back().y > kBottom) {
    ends.back().y = kBottom;
    for (std::size_t i = ends.size() - 1; i > 0; --i) {
      ends[i - 1].y = std::min(ends[i - 1].y, ends[i].y - kLabelGap);
    }
  }
  for (const Label& label : ends) {
    const model::RaceLine& line = view.month_race[label.line];
    const LineStyle& style = kLineStyles[label.line % std::size(kLineStyles)];
    // A line that ends before tonight is led to its label by dots, so the label is not taken
    // for tonight's figure.
    if (label.last_night + 1 < nights) {
      svg += "<line x1=\"" + Num(label.last_x + 4) + "\" y1=\"" + Num(label.last_y) + "\" x2=\"" +
             Num(kLabelX - 3) + "\" y2=\"" + Num(label.y) + "\" stroke=\"" + style.colour +
             "\" stroke-dasharray=\"1 3\"/>\n";
    }
    svg += "<text x=\"" + Num(kLabelX) + "\" y=\"" + Num(label.y + 4) +
           "\" font-size=\"13\" fill=\"" + style.colour + "\">" + EscapeName(line.name) + " " +
           internal::ShownNumber(counter, *line.values[label.last_night]) + "</text>\n";
  }
  svg += "</svg>\n";
  return chart;
}

}  // namespace web
