// The run's figures as JSON: names turned from code page 865 into UTF-8, every text escaped.
#include "driver/run_figures_json.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "dates/date_text.h"
#include "dosenv/cause_line.h"
#include "dosenv/run_end.h"
#include "dosenv/shared_open.h"
#include "platform/console.h"
#include "textutil/cp865.h"

namespace driver {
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
      out += textutil::Cp865ToUtf8(std::string_view(&c, 1));
    }
  }
  return out + "\"";
}

// "DD/MM/YY" as the stamp shows it, to "YYYY-MM-DD" with the date library's own century rule,
// so the figures name the same day as the bulletins.
std::string IsoDate(std::string_view stamp_date) {
  const textutil::Text255 full =
      dates::SerialToDateText(dates::DateTextToSerial(stamp_date, dates::DateLayout::kDdMmYy),
                              dates::DateLayout::kDdMmYyyy);
  const std::string_view d = full.view();  // DD/MM/YYYY
  if (d.size() != 10 || d[0] == ' ') return "null";
  std::string iso = "\"";
  iso.append(d.substr(6, 4)).append("-").append(d.substr(3, 2)).append("-");
  iso.append(d.substr(0, 2)).append("\"");
  return iso;
}

const char* SysOpOptionLetter(model::SysOpMode mode) {
  switch (mode) {
    case model::SysOpMode::Include: return "S";
    case model::SysOpMode::TotalsOnly: return "X";
    case model::SysOpMode::None: break;
  }
  return "N";
}

// Only the places that hold a user: an empty place (no name, value 0) is left out.
std::string TableJson(const ranking::RankTable& table) {
  std::string out = "[";
  bool first = true;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const ranking::RankEntry& place = table[i];
    if (place.value == 0 && place.name.empty()) continue;
    out += first ? "\n" : ",\n";
    first = false;
    out += "    {\"place\": " + std::to_string(i + 1) + ", \"name\": " + JsonString(place.name) +
           ", \"value\": " + std::to_string(place.value) + "}";
  }
  return out + (first ? "]" : "\n  ]");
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

// The framed message with the system's reason directly after it, as every failed file says.
[[noreturn]] void StopWithCause(platform::Console& console, const std::string& message,
                                const platform::FileError& error) {
  console.EndLine();
  console.Write(message);
  console.EndLine();
  dosenv::WriteCauseLine(console, error);
  console.EndLine();
  dosenv::EndRun(dosenv::kExitFailure);
}

}  // namespace

std::optional<std::string> RunFiguresJsonPath() {
  const char* value = std::getenv(kRunFiguresVariable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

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
  const std::string run_date = IsoDate(state.stamp.today_text);
  const std::string run_time =
      run_date == "null" ? "null"
                         : run_date.substr(0, 11) + "T" + state.stamp.now_text.str() + "\"";
  std::string json = "{\n";
  json += "  \"program\": " + JsonString("velmoran " VELMORAN_VERSION) + ",\n";
  json += "  \"run_time\": " + run_time + ",\n";
  json += "  \"reset_date\": " + IsoDate(state.stamp.reset_date_text) + ",\n";
  json += "  \"sysop_option\": \"" + std::string(SysOpOptionLetter(state.sysop_mode)) + "\",\n";
  json += "  \"all_time_top\": " + TableJson(state.all_time_top) + ",\n";
  json += "  \"since_reset_top\": " + TableJson(state.period_top) + ",\n";
  json += "  \"totals\": " + ObjectJson(totals) + ",\n";
  json += "  \"since_reset\": " + ObjectJson(since_reset) + "\n";
  return json + "}\n";
}

void WriteRunFiguresJson(dosenv::Dos& dos, const std::string& path, const RunFigures& state) {
  dosenv::DosFile file{path};
  if (!dosenv::CreateTextRetrying(dos, file, platform::kOpenReadWriteDenyWrite,
                                  dosenv::kBulletinRetry)) {
    StopWithCause(dos.console(), "Cannot create JSON-figures: " + path, file.error());
  }
  dos.console().Write("Making JSON-figures   : " + path);
  dos.console().EndLine();
  // Close puts the new file in place; after a failed write it must not.
  const bool written = file.Write(RenderRunFiguresJson(state));
  if (!(written && file.Close())) {
    StopWithCause(dos.console(), "Cannot write JSON-figures: " + path, file.error());
  }
}

}  // namespace driver
