// SPDX-License-Identifier: MIT
// The run's figures as JSON: names turned from code page 865 into UTF-8, every text escaped.
#include "bulletin/figures_json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dates/calendar_date.h"
#include "textutil/cp865.h"

namespace bulletin {
namespace {

// A JSON string of code page 865 bytes. Control bytes (a name may hold any byte) are escaped
// by their byte value, not drawn as the code page's glyphs.
std::string JsonString(std::string_view cp865) {
  std::string out = "\"";
  for (const char c : cp865) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == '"' || byte == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20 || byte == 0x7F) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    } else if (byte < 0x80) {
      out.push_back(c);
    } else {
      // A web page wants UTF-8: the names leave the program here.
      textutil::AppendCp865AsUtf8(out, std::string_view(&c, 1));
    }
  }
  return out + "\"";
}

// The stamp's day with its full year as "YYYY-MM-DD": the same day as the bulletins show,
// in the right century; null where the bulletins show a blank date.
std::string IsoDate(const std::optional<dates::CalendarDate>& day) {
  if (!day) return "null";
  const dates::CalendarDate& date = *day;
  std::string out = "\"";
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "text" + std::string.
  const auto append_digits = [&out](unsigned value, std::size_t width) {
    const std::string text = std::to_string(value);
    if (text.size() < width) out.append(width - text.size(), '0');
    out += text;
  };
  append_digits(date.year, 4);
  out += '-';
  append_digits(date.month, 2);
  out += '-';
  append_digits(date.day, 2);
  out += '"';
  return out;
}

const char* SysOpOptionLetter(model::SysOpMode mode) {
  switch (mode) {
    case model::SysOpMode::Include: return "S";
    case model::SysOpMode::TotalsOnly: return "X";
    case model::SysOpMode::None: break;
  }
  return "N";
}

// A place's movement since the previous run's same table: null where there was none.
std::string MovementJson(const model::Movement& movement) {
  switch (movement.kind) {
    case model::Movement::Kind::kNew: return ", \"movement\": \"new\"";
    case model::Movement::Kind::kUp:
      return ", \"movement\": \"up\", \"places\": " + std::to_string(movement.places);
    case model::Movement::Kind::kDown:
      return ", \"movement\": \"down\", \"places\": " + std::to_string(movement.places);
    case model::Movement::Kind::kSame: return ", \"movement\": \"same\"";
    case model::Movement::Kind::kNone: break;
  }
  return ", \"movement\": null";
}

// Only the places that hold a user: an empty place (no name, value 0) is left out. With a
// history each place tells its movement too.
std::string TableJson(const model::TopTable& table, const std::string& indent = "",
                      const model::TableMovement* movement = nullptr) {
  std::string out = "[";
  bool first = true;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const model::TopPlace& place = table[i];
    if (place.value == 0 && place.name.empty()) continue;
    out += first ? "\n" : ",\n";
    first = false;
    out += indent + "    {\"place\": " + std::to_string(i + 1) +
           ", \"name\": " + JsonString(place.name) + ", \"value\": " + std::to_string(place.value);
    if (movement != nullptr) out += MovementJson((*movement)[i]);
    out += "}";
  }
  return out + (first ? "]" : "\n" + indent + "  ]");
}

// The movement of a list's table tonight; without a history none, and a table the history does
// not hold moved nowhere.
const model::TableMovement* MovementOf(const RunFigures& state, std::string_view list,
                                       model::TableKind kind) {
  static const model::TableMovement kNoMovement{};
  if (state.history == nullptr) return nullptr;
  for (const model::RunTable& table : state.history->tables) {
    if (table.kind == kind && table.list == list) return &table.movement;
  }
  return &kNoMovement;
}

// Each list with its tables and its counter's totals, the values as the list ranks them
// (minutes for time on line).
std::string ListsJson(const RunFigures& state) {
  if (state.lists.empty()) return "[]";
  std::string out = "[";
  for (std::size_t i = 0; i < state.lists.size(); ++i) {
    const ListFigures& list = state.lists[i];
    const model::CounterFields fields = model::FieldsOf(list.counter);
    const std::int32_t total = state.totals.*fields.value;
    const std::int32_t since_reset = model::WrappingSub(total, state.totals.*fields.at_reset);
    out += i == 0 ? "\n" : ",\n";
    out += "    {\n";
    out += "      \"counter\": \"" + std::string(model::CounterName(list.counter)) + "\",\n";
    out += "      \"bulletin\": " + JsonString(list.bulletin) + ",\n";
    out += "      \"all_time_top\": " +
           TableJson(list.all_time_top, "    ",
                     MovementOf(state, list.key, model::TableKind::kAllTime)) +
           ",\n";
    out += "      \"since_reset_top\": " +
           TableJson(list.period_top, "    ",
                     MovementOf(state, list.key, model::TableKind::kSinceReset)) +
           ",\n";
    out += "      \"total\": " + std::to_string(total) + ",\n";
    out += "      \"since_reset_total\": " + std::to_string(since_reset) + "\n";
    out += "    }";
  }
  return out + "\n  ]";
}

struct Figure {
  const char* name;
  std::int32_t value;
};

template <std::size_t N>
std::string ObjectJson(const std::array<Figure, N>& figures) {
  std::string out = "{\n";
  for (std::size_t i = 0; i < N; ++i) {
    out += "    \"" + std::string(figures[i].name) + "\": " + std::to_string(figures[i].value) +
           (i + 1 < N ? ",\n" : "\n");
  }
  return out + "  }";
}

// "YYYY-MM-DDTHH:MM:SS", the run's local time as the board's clock read it.
std::string RunTimeJson(const model::RunTime& time) {
  std::string out = "\"";
  const auto append_digits = [&out](unsigned value, std::size_t width) {
    const std::string text = std::to_string(value);
    if (text.size() < width) out.append(width - text.size(), '0');
    out += text;
  };
  append_digits(time.year, 4);
  out += '-';
  append_digits(time.month, 2);
  out += '-';
  append_digits(time.day, 2);
  out += 'T';
  append_digits(time.hour, 2);
  out += ':';
  append_digits(time.minute, 2);
  out += ':';
  append_digits(time.second, 2);
  out += '"';
  return out;
}

const char* PeriodName(model::PeriodKind kind) {
  switch (kind) {
    case model::PeriodKind::kMonth: return "month";
    case model::PeriodKind::kYear: return "year";
    case model::PeriodKind::kWeek: break;
  }
  return "week";
}

// The five figures of a period's growth, named and ordered as "since_reset" is.
std::string GrowthJson(const model::Totals& growth, const std::string& indent) {
  const std::array<std::pair<const char*, std::int32_t>, 5> figures = {{
      {"RankedCount", growth.ranked_count},
      {"CounterA", growth.counter_a},
      {"CounterC", growth.counter_c},
      {"CounterB", growth.counter_b},
      {"OnlineMinutes", growth.online_minutes},
  }};
  std::string out = "{\n";
  for (std::size_t i = 0; i < figures.size(); ++i) {
    out += indent + "    \"" + figures[i].first + "\": " + std::to_string(figures[i].second) +
           (i + 1 < figures.size() ? ",\n" : "\n");
  }
  return out + indent + "  }";
}

// A period's span, growth and every list's table of it, with their movement since the
// period's previous run.
std::string PeriodJson(const model::PeriodStandings& period) {
  std::string out = "    {\n";
  out += "      \"kind\": \"" + std::string(PeriodName(period.span.kind)) + "\",\n";
  out += "      \"id\": " + JsonString(period.span.id) + ",\n";
  out += "      \"counts_since\": " + RunTimeJson(period.span.first_run) + ",\n";
  out += "      \"last_run\": " + RunTimeJson(period.span.last_run) + ",\n";
  out += "      \"tables\": [";
  for (std::size_t i = 0; i < period.tables.size(); ++i) {
    const model::RunTable& table = period.tables[i];
    out += i == 0 ? "\n" : ",\n";
    out += "        {\n";
    out += "          \"list\": " + JsonString(table.list) + ",\n";
    out += "          \"counter\": \"" + std::string(model::CounterName(table.counter)) + "\",\n";
    out += "          \"top\": " + TableJson(table.places, "        ", &table.movement) + "\n";
    out += "        }";
  }
  out += period.tables.empty() ? "],\n" : "\n      ],\n";
  out += "      \"growth\": " + GrowthJson(period.growth, "    ") + "\n";
  return out + "    }";
}

std::string PeriodsJson(const std::vector<model::PeriodStandings>& periods) {
  if (periods.empty()) return "[]";
  std::string out = "[";
  for (std::size_t i = 0; i < periods.size(); ++i) {
    out += i == 0 ? "\n" : ",\n";
    out += PeriodJson(periods[i]);
  }
  return out + "\n  ]";
}

// One line per place of a closed month's or year's top three, oldest period first.
std::string FameJson(const std::vector<model::FameEntry>& fame) {
  if (fame.empty()) return "[]";
  std::string out = "[";
  for (std::size_t i = 0; i < fame.size(); ++i) {
    const model::FameEntry& entry = fame[i];
    out += i == 0 ? "\n" : ",\n";
    out += "    {\"kind\": \"" + std::string(PeriodName(entry.kind)) +
           "\", \"period\": " + JsonString(entry.period) + ", \"list\": " + JsonString(entry.list) +
           ", \"counter\": \"" + std::string(model::CounterName(entry.counter)) +
           "\", \"place\": " + std::to_string(entry.place) +
           ", \"name\": " + JsonString(entry.name) + ", \"value\": " + std::to_string(entry.value) +
           "}";
  }
  return out + "\n  ]";
}

}  // namespace

std::string RenderRunFiguresJson(const RunFigures& state) {
  const model::Totals& t = state.totals;
  using model::WrappingSub;
  const std::array<Figure, 10> totals = {{
      {"CounterA", t.counter_a},
      {"CounterAAtReset", t.counter_a_at_reset},
      {"RankedCount", t.ranked_count},
      {"RankedCountAtReset", t.ranked_count_at_reset},
      {"OnlineMinutes", t.online_minutes},
      {"OnlineMinutesAtReset", t.online_minutes_at_reset},
      {"CounterC", t.counter_c},
      {"CounterCAtReset", t.counter_c_at_reset},
      {"CounterB", t.counter_b},
      {"CounterBAtReset", t.counter_b_at_reset},
  }};
  const std::array<Figure, 5> since_reset = {{
      {"RankedCount", WrappingSub(t.ranked_count, t.ranked_count_at_reset)},
      {"CounterA", WrappingSub(t.counter_a, t.counter_a_at_reset)},
      {"CounterC", WrappingSub(t.counter_c, t.counter_c_at_reset)},
      {"CounterB", WrappingSub(t.counter_b, t.counter_b_at_reset)},
      {"OnlineMinutes", WrappingSub(t.online_minutes, t.online_minutes_at_reset)},
  }};
  const std::string run_date = IsoDate(state.stamp.today);
  const std::string run_time =
      run_date == "null" ? "null"
                         : run_date.substr(0, 11) + "T" + state.stamp.now_text.str() + "\"";
  const model::HistoryView* history = state.history;
  // A history is kept only by a run with a settings file, whose lists it then shows.
  const bool with_lists = state.with_lists || history != nullptr;
  std::string json = "{\n";
  if (history != nullptr) {
    json += "  \"schema_version\": " + std::to_string(kHistoryFiguresSchemaVersion) + ",\n";
  } else if (with_lists) {
    json += "  \"schema_version\": " + std::to_string(kFiguresSchemaVersion) + ",\n";
  }
  json += "  \"program\": " + JsonString(state.program) + ",\n";
  json += "  \"run_time\": " + run_time + ",\n";
  json += "  \"reset_date\": " + IsoDate(state.stamp.reset_date) + ",\n";
  json += "  \"sysop_option\": \"" + std::string(SysOpOptionLetter(state.sysop_mode)) + "\",\n";
  json += "  \"all_time_top\": " +
          TableJson(state.all_time_top, "",
                    MovementOf(state, state.own_key, model::TableKind::kAllTime)) +
          ",\n";
  json += "  \"since_reset_top\": " +
          TableJson(state.period_top, "",
                    MovementOf(state, state.own_key, model::TableKind::kSinceReset)) +
          ",\n";
  json += "  \"totals\": " + ObjectJson(totals) + ",\n";
  json += "  \"since_reset\": " + ObjectJson(since_reset) + (with_lists ? ",\n" : "\n");
  if (with_lists) json += "  \"lists\": " + ListsJson(state) + (history ? ",\n" : "\n");
  if (history != nullptr) {
    json += "  \"periods\": " + PeriodsJson(history->open) + ",\n";
    json += "  \"last_periods\": " + PeriodsJson(history->last_closed) + ",\n";
    json += "  \"fame\": " + FameJson(history->fame) + "\n";
  }
  return json + "}\n";
}

}  // namespace bulletin
