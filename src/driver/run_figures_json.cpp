// The run's figures as JSON: names turned from code page 865 into UTF-8, every text escaped.
#include "driver/run_figures_json.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "dosenv/cause_line.h"
#include "dosenv/dos.h"
#include "dosenv/run_end.h"
#include "dosenv/shared_open.h"
#include "platform/console.h"

namespace driver {
namespace {

// Everywhere else the program keeps texts as code page 865 bytes and never decodes them. A web
// page wants UTF-8, so this file alone converts, at the edge where the figures leave the
// program: bytes 128 to 255 of code page 865 (code page 437 but for 155 ø, 157 Ø and 175 ¤),
// as Unicode code points.
constexpr std::array<char16_t, 128> kCp865High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00A4,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

void AppendUtf8(std::string& out, char16_t code_point) {
  const auto c = static_cast<std::uint32_t>(code_point);
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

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
      AppendUtf8(out, kCp865High[byte - 0x80]);
    }
  }
  return out + "\"";
}

// The stamp's day with its full year as "YYYY-MM-DD": the same day as the bulletins show,
// in the right century; null where the bulletins show a blank date.
std::string IsoDate(const bulletin::FullDate& date) {
  if (date.year == 0) return "null";
  const auto digits = [](unsigned value, std::size_t width) {
    std::string text = std::to_string(value);
    return std::string(text.size() < width ? width - text.size() : 0, '0') + text;
  };
  return "\"" + digits(date.year, 4) + "-" + digits(date.month, 2) + "-" + digits(date.day, 2) +
         "\"";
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
  dosenv::WriteFramedWithCause(console, message, error);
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
  const std::string run_date = IsoDate(state.stamp.today);
  const std::string run_time =
      run_date == "null" ? "null"
                         : run_date.substr(0, 11) + "T" + state.stamp.now_text.str() + "\"";
  std::string json = "{\n";
  json += "  \"program\": " + JsonString("velmoran " VELMORAN_VERSION) + ",\n";
  json += "  \"run_time\": " + run_time + ",\n";
  json += "  \"reset_date\": " + IsoDate(state.stamp.reset_date) + ",\n";
  json += "  \"sysop_option\": \"" + std::string(SysOpOptionLetter(state.sysop_mode)) + "\",\n";
  json += "  \"all_time_top\": " + TableJson(state.all_time_top) + ",\n";
  json += "  \"since_reset_top\": " + TableJson(state.period_top) + ",\n";
  json += "  \"totals\": " + ObjectJson(totals) + ",\n";
  json += "  \"since_reset\": " + ObjectJson(since_reset) + "\n";
  return json + "}\n";
}

void WriteRunFiguresJson(dosenv::Dos& dos, const std::string& path, const RunFigures& state) {
  // Renamed over /dev/stdout, the figures would replace the log the console is appended to.
  if (const platform::Result<void> checked = dos.files().CheckRegularTarget(path); !checked) {
    StopWithCause(dos.console(), "Cannot create JSON-figures: " + path, checked.error());
  }
  platform::Result<dosenv::DosFile> file =
      dosenv::CreateRetrying(dos, path, platform::kReadWriteDenyWrite, dosenv::kBulletinRetry);
  if (!file) StopWithCause(dos.console(), "Cannot create JSON-figures: " + path, file.error());
  dos.console().Write("Making JSON-figures   : " + path);
  dos.console().EndLine();
  // Close puts the new file in place; after a failed write it must not.
  platform::Result<void> completed = file->Write(RenderRunFiguresJson(state));
  if (completed) completed = file->Close();
  if (!completed) {
    StopWithCause(dos.console(), "Cannot write JSON-figures: " + path, completed.error());
  }
}

}  // namespace driver
