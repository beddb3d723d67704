// SPDX-License-Identifier: MIT
// Reading the settings file: toml++ parses it, and every key is checked here against what
// velmoran.toml(5) describes, so that a misspelt key stops the run instead of being ignored.
#include "input/settings_file.h"

#define TOML_HEADER_ONLY 1  // NOLINT(cppcoreguidelines-macro-usage): toml++'s own switch
// Values nest four deep at most, a list written inline ([{texts = {E = {...}}}]); the parser
// refuses the fifth level. Its own limit, 256, would overrun the stack the run asks for (64 KiB)
// before it says no: each level takes some KiB, many more under the sanitizers.
#define TOML_MAX_NESTED_VALUES 5  // NOLINT(cppcoreguidelines-macro-usage)
#include <toml++/toml.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dosenv/dos.h"
#include "dosenv/run_end.h"
#include "dosenv/shared_open.h"
#include "input/internal/toml_depth.h"
#include "textutil/cp865.h"
#include "textutil/upcase.h"

namespace input {
namespace {

// A list's texts replace language lines, which hold this much.
constexpr std::size_t kTextCapacity = 80;

// No settings file comes near this; a longer one is some other file.
constexpr std::size_t kSettingsFileLimit = std::size_t{1} << 20;
// The deepest key the settings have is 5 tables deep ([lists.week.texts.E] and its title).
constexpr std::size_t kMaxKeyDepth = 8;

// The line and column of the character at `offset`, as the parser counts them (a character's
// bytes count as one column), in `what`'s place.
SettingsError PlaceOfByte(std::string_view text, std::size_t offset) {
  SettingsError place{1, 1, {}};
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++place.line;
      place.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++place.column;
    }
  }
  return place;
}

// The longest a run waits for a history that another program holds, in seconds.
constexpr std::int64_t kMaxBusySeconds = 60;

// The settings file is the SysOp's, not the host's: a missing one is not waited for, one that an
// editor holds is.
constexpr dosenv::RetryPolicy kSettingsFileRetry{10, 10, false};

struct NamedCounter {
  std::string_view name;
  model::Counter counter;
};
constexpr std::array<NamedCounter, 5> kCounters = {{
    {"calls", model::Counter::kCalls},
    {"messages", model::Counter::kMessages},
    {"uploads", model::Counter::kUploads},
    {"downloads", model::Counter::kDownloads},
    {"time", model::Counter::kTimeOnLine},
}};

// toml++ 3.3.0 asks whether a character beyond ASCII is a blank by a table that, for U+00A1 to
// U+0499, U+2C5E to U+3057 (but U+3000) and U+FB26 to U+FEFE, runs into __builtin_unreachable
// (blocks 0, 11 and 63 of 1,018 code points from U+00A0 that its switch leaves out; its issue
// 190): a letter such as "å" outside a string, or first on a line that a multi-line string
// continues, would be undefined behaviour. The parser gets those characters as ones its table
// answers: U+00A1 to U+0499 (which hold code page 865's letters) shifted into the private-use
// U+E0A1 to U+E499, the others (and a private-use character of that range itself) as U+FFFD,
// which code page 865 lacks as well. A character keeps its column, as the parser counts them.
constexpr char32_t kShiftedFirst = 0xA1;
constexpr char32_t kShiftedLast = 0x499;
constexpr char32_t kShift = 0xE000;
constexpr char32_t kReplacement = 0xFFFD;

char32_t ShieldedCodePoint(char32_t c) {
  if (c >= kShiftedFirst && c <= kShiftedLast) return c + kShift;
  const bool unanswered = (c >= 0x2C5E && c <= 0x3057 && c != 0x3000) ||
                          (c >= 0xFB26 && c <= 0xFEFE) ||
                          (c >= kShiftedFirst + kShift && c <= kShiftedLast + kShift);
  return unanswered ? kReplacement : c;
}

char32_t UnshieldedCodePoint(char32_t c) {
  return c >= kShiftedFirst + kShift && c <= kShiftedLast + kShift ? c - kShift : c;
}

void AppendUtf8(std::string& out, char32_t c) {
  const auto byte = [&out](char32_t value) { out.push_back(static_cast<char>(value)); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

// Each well-formed UTF-8 sequence of two or three bytes (the only ones either mapping touches)
// through `map`; every other byte as it is, for the parser to judge.
template <typename Map>
std::string MapCodePoints(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    const auto continuation = [&](std::size_t k) {
      return i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    };
    const auto bits = [&](std::size_t k) {
      return static_cast<char32_t>(static_cast<unsigned char>(text[i + k]) & 0x3F);
    };
    if (b0 >= 0xC2 && b0 <= 0xDF && continuation(1)) {
      AppendUtf8(out, map((static_cast<char32_t>(b0 & 0x1F) << 6) | bits(1)));
      i += 2;
      continue;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && continuation(1) && continuation(2)) {
      const char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (bits(1) << 6) | bits(2);
      // Overlong forms and surrogates stay as they are: the parser refuses them.
      if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
        AppendUtf8(out, map(c));
        i += 3;
        continue;
      }
    }
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

std::string Shielded(std::string_view text) { return MapCodePoints(text, ShieldedCodePoint); }
std::string Unshielded(std::string_view text) { return MapCodePoints(text, UnshieldedCodePoint); }

// Where a period bulletin's name and its table stand, for the faults that name them later.
struct ParsedPeriod {
  toml::source_region table_at;
  toml::source_region bulletin_at;
};

struct ParsedList {
  model::TopList list;
  toml::source_region bulletin_at;
  std::vector<ParsedPeriod> periods;  // beside list.periods
};

// The settings file's name of each period, the key of its table in a list.
struct NamedPeriod {
  std::string_view name;
  model::PeriodKind kind;
};
constexpr std::array<NamedPeriod, 3> kPeriods = {{
    {"week", model::PeriodKind::kWeek},
    {"month", model::PeriodKind::kMonth},
    {"year", model::PeriodKind::kYear},
}};

// Bulletin names are printable ASCII; DOS looks them up without regard to its letter case.
std::string UpcasedAscii(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// A bulletin name as DOS reads it, which takes \ and / for one another and letters in either
// case: two names of one spelling are one name, whatever the file system answers for them.
std::string DosSpelling(std::string_view name) {
  std::string spelling = UpcasedAscii(name);
  for (char& c : spelling) {
    if (c == '\\') c = '/';
  }
  return spelling;
}

SettingsError At(const toml::source_region& where, std::string what) {
  return {where.begin.line, where.begin.column, std::move(what)};
}

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "text" + std::string.
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

// The checks of every key, each of which keeps the first fault it finds and answers false, so
// that the reading stops there.
class Checks {
 public:
  std::optional<SettingsError> fault;
  // Tells whether a path names a place at all (its drive has a mapping); none: every one does.
  const BulletinKey* place_of = nullptr;

  bool Fail(const toml::source_region& where, std::string what) {
    fault = At(where, std::move(what));
    return false;
  }

  bool String(const toml::node& node, std::string_view key, std::string& out) {
    const toml::value<std::string>* value = node.as_string();
    if (value == nullptr) return Fail(node.source(), Quoted(key) + " must be a string");
    out = Unshielded(value->get());
    return true;
  }

  bool Table(const toml::node& node, std::string_view key, const toml::table*& out) {
    out = node.as_table();
    return out != nullptr || Fail(node.source(), Quoted(key) + " must be a table");
  }

  bool UnknownKey(const toml::key& key) {
    return Fail(key.source(), std::string("unknown key ") + Quoted(Unshielded(key.str())));
  }

  bool Counter(const toml::node& node, model::Counter& out) {
    std::string name;
    if (!String(node, "counter", name)) return false;
    for (const NamedCounter& named : kCounters) {
      if (named.name == name) {
        out = named.counter;
        return true;
      }
    }
    return Fail(
        node.source(),
        std::string("\"counter\" must be calls, messages, uploads, downloads or time, not ") +
            Quoted(name));
  }

  // A base name as parameter 2 gives it: printable ASCII, for DOS paths are.
  bool Bulletin(const toml::node& node, std::string& out) {
    std::string name;
    if (!String(node, "bulletin", name)) return false;
    if (name.empty()) return Fail(node.source(), "\"bulletin\" is empty");
    for (const char c : name) {
      if (c < ' ' || c > '~') {
        return Fail(node.source(), "\"bulletin\" must be a DOS path in printable ASCII");
      }
    }
    out = name;
    return true;
  }

  // A text as the file has it, UTF-8: its control characters are those below the blank, DEL,
  // and U+0080 to U+009F (C2 80 to C2 9F), which a terminal or a browser may take as commands.
  bool NoControlCharacter(const toml::node& node, std::string_view key, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      const bool c1 = c == 0xC2 && i + 1 < utf8.size() &&
                      static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                      static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
      if (c < ' ' || c == 0x7F || c1) {
        return Fail(node.source(), Quoted(key) + " holds a control character");
      }
    }
    return true;
  }

  // A text of the bulletin: UTF-8 in the file, code page 865 in the program.
  bool Text(const toml::node& node, std::string_view key, std::optional<std::string>& out) {
    std::string utf8;
    if (!String(node, key, utf8)) return false;
    if (!NoControlCharacter(node, key, utf8)) return false;
    // toml++ has already refused a file that is not UTF-8.
    const std::optional<textutil::Cp865Text> text = textutil::Utf8ToCp865(utf8);
    if (!text || text->unshown != 0) {
      return Fail(node.source(), Quoted(key) + " holds a character code page 865 does not have");
    }
    if (text->bytes.size() > kTextCapacity) {
      return Fail(node.source(), Quoted(key) + " is longer than 80 characters");
    }
    out = text->bytes;
    return true;
  }

  // A period bulletin's texts name the heading of this period's table too.
  bool LanguageTexts(const toml::key& letter, const toml::node& node, bool period,
                     model::ListTexts& out) {
    const std::string_view name = letter.str();
    if (!Letter(letter.source(), name, out.letter)) return false;
    const toml::table* table = nullptr;
    if (!Table(node, std::string("texts.") + std::string(name), table)) return false;
    for (const auto& [key, value] : *table) {
      bool good = true;
      if (key.str() == "title") {
        good = Text(value, "title", out.title);
      } else if (key.str() == "value_heading") {
        good = Text(value, "value_heading", out.value_heading);
      } else if (key.str() == "totals_caption") {
        good = Text(value, "totals_caption", out.totals_caption);
      } else if (period && key.str() == "since_heading") {
        good = Text(value, "since_heading", out.since_heading);
      } else {
        good = UnknownKey(key);
      }
      if (!good) return false;
    }
    return true;
  }

  bool Texts(const toml::node& node, bool period, std::vector<model::ListTexts>& out) {
    const toml::table* table = nullptr;
    if (!Table(node, "texts", table)) return false;
    for (const auto& [letter, texts] : *table) {
      model::ListTexts language;
      if (!LanguageTexts(letter, texts, period, language)) return false;
      for (const model::ListTexts& other : out) {
        // "E" and "e" are both the language of VELMORAN.E.
        if (other.letter == language.letter) {
          return Fail(letter.source(),
                      std::string("language ") + language.letter.str() + " has its texts twice");
        }
      }
      out.push_back(std::move(language));
    }
    return true;
  }

  bool List(const toml::node& node, ParsedList& out) {
    const toml::table* table = nullptr;
    if (!Table(node, "lists", table)) return false;
    bool has_counter = false;
    bool has_bulletin = false;
    for (const auto& [key, value] : *table) {
      bool good = true;
      if (key.str() == "counter") {
        good = has_counter = Counter(value, out.list.counter);
      } else if (key.str() == "bulletin") {
        good = has_bulletin = Bulletin(value, out.list.bulletin);
        out.bulletin_at = value.source();
      } else if (key.str() == "texts") {
        good = Texts(value, false, out.list.texts);
      } else if (!IsPeriodKey(key.str())) {
        good = UnknownKey(key);
      }
      if (!good) return false;
    }
    if (!has_counter) return Fail(table->source(), "a list needs a \"counter\"");
    if (!has_bulletin) return Fail(table->source(), "a list needs a \"bulletin\"");
    // Week, month and year in that order, whatever the file's.
    for (const NamedPeriod& named : kPeriods) {
      const toml::node* period = table->get(named.name);
      if (period == nullptr) continue;
      model::PeriodBulletin bulletin{.kind = named.kind, .bulletin = {}, .texts = {}};
      ParsedPeriod parsed;
      if (!Period(*period, named.name, bulletin, parsed)) return false;
      out.list.periods.push_back(std::move(bulletin));
      out.periods.push_back(parsed);
    }
    return true;
  }

  static bool IsPeriodKey(std::string_view key) {
    for (const NamedPeriod& named : kPeriods) {
      if (named.name == key) return true;
    }
    return false;
  }

  bool Period(const toml::node& node, std::string_view name, model::PeriodBulletin& out,
              ParsedPeriod& parsed) {
    const toml::table* table = nullptr;
    if (!Table(node, name, table)) return false;
    parsed.table_at = table->source();
    bool has_bulletin = false;
    for (const auto& [key, value] : *table) {
      bool good = true;
      if (key.str() == "bulletin") {
        good = has_bulletin = Bulletin(value, out.bulletin);
        parsed.bulletin_at = value.source();
      } else if (key.str() == "texts") {
        good = Texts(value, true, out.texts);
      } else {
        good = UnknownKey(key);
      }
      if (!good) return false;
    }
    if (!has_bulletin) {
      return Fail(table->source(), Quoted(name) + " needs a \"bulletin\"");
    }
    return true;
  }

  // A path of the run's own (the history, the web folder): a Linux path, relative ones counting
  // from the run folder, or a DOS path, whose drive must have its mapping, as a bulletin's. A
  // control character in a file name is always a slip.
  bool Path(const toml::node& node, std::string_view key, std::string& out) {
    if (!String(node, key, out)) return false;
    if (out.empty()) return Fail(node.source(), Quoted(key) + " is empty");
    if (!NoControlCharacter(node, key, out)) return false;
    const bool drive = out.size() >= 2 && out[1] == ':' &&
                       ((out[0] >= 'A' && out[0] <= 'Z') || (out[0] >= 'a' && out[0] <= 'z'));
    if (drive && place_of != nullptr && !(*place_of)(out)) {
      const std::string letter(1, static_cast<char>(out[0] & ~0x20));
      return Fail(node.source(), Quoted(key) + " is on drive " + letter +
                                     ":, which has no mapping: set VELMORAN_DRIVE_" + letter);
    }
    return true;
  }

  bool History(const toml::node& node, model::HistorySettings& out) {
    const toml::table* table = nullptr;
    if (!Table(node, "history", table)) return false;
    bool has_path = false;
    for (const auto& [key, value] : *table) {
      bool good = true;
      if (key.str() == "path") {
        good = has_path = Path(value, "path", out.path);
        out.path_place = {value.source().begin.line, value.source().begin.column};
      } else if (key.str() == "week_starts") {
        std::string day;
        good = String(value, "week_starts", day);
        if (good && day == "monday") {
          out.week_start = model::WeekStart::kMonday;
        } else if (good && day == "sunday") {
          out.week_start = model::WeekStart::kSunday;
        } else if (good) {
          good = Fail(value.source(),
                      std::string("\"week_starts\" must be monday or sunday, not ") + Quoted(day));
        }
      } else if (key.str() == "busy_timeout") {
        good = BusyTimeout(value, out.busy_timeout_ms);
      } else {
        good = UnknownKey(key);
      }
      if (!good) return false;
    }
    return has_path || Fail(table->source(), "[history] needs a \"path\"");
  }

  // How long a run waits for another program that holds the history: whole seconds, at most a
  // minute, as it waits for a busy USERS.DAT.
  bool BusyTimeout(const toml::node& node, std::uint32_t& out_ms) {
    const toml::value<std::int64_t>* value = node.as_integer();
    if (value == nullptr) {
      return Fail(node.source(), "\"busy_timeout\" must be a whole number of seconds");
    }
    const std::int64_t seconds = value->get();
    if (seconds < 0 || seconds > kMaxBusySeconds) {
      return Fail(node.source(), "\"busy_timeout\" must be from 0 to " +
                                     std::to_string(kMaxBusySeconds) + " seconds, not " +
                                     std::to_string(seconds));
    }
    out_ms = static_cast<std::uint32_t>(seconds * 1000);
    return true;
  }

  bool Boolean(const toml::node& node, std::string_view key, bool& out) {
    const toml::value<bool>* value = node.as_boolean();
    if (value == nullptr) return Fail(node.source(), Quoted(key) + " must be true or false");
    out = value->get();
    return true;
  }

  // A language named by its one letter, as VELMORAN.E is E; kept upper-cased.
  bool Letter(const toml::source_region& where, std::string_view name, textutil::Text<1>& out) {
    const bool one_letter =
        name.size() == 1 && name[0] > ' ' && static_cast<unsigned char>(name[0]) < 0x7F;
    if (!one_letter) {
      return Fail(where,
                  std::string("a language is named by its one letter, as VELMORAN.E is E, not ") +
                      Quoted(Unshielded(name)));
    }
    out = textutil::UpcaseText(name);
    return true;
  }

  // A language tag as HTML's lang takes it: letters, then parts of letters and digits after
  // hyphens, as "nb" or "en-GB".
  bool LanguageTag(const toml::node& node, std::string& out) {
    if (!String(node, "lang", out)) return false;
    bool good = !out.empty() && out.size() <= 35;
    std::size_t part = 0;
    for (std::size_t i = 0; good && i < out.size(); ++i) {
      const char c = out[i];
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      const bool digit = c >= '0' && c <= '9';
      if (c == '-') {
        good = part > 0 && i + 1 < out.size();
        part = 0;
      } else {
        good = (letter || (digit && i > part)) && ++part <= 8;
      }
    }
    if (!good || !((out[0] >= 'a' && out[0] <= 'z') || (out[0] >= 'A' && out[0] <= 'Z'))) {
      return Fail(node.source(),
                  "\"lang\" must be a language tag, as \"en\" or \"nb\", not " + Quoted(out));
    }
    return true;
  }

  // A word of the page: UTF-8 without control characters, its places ({list}) only those the
  // word has. Markup in it is escaped where it is written.
  bool PageWord(const toml::node& node, const model::WordEntry& entry, std::string& out) {
    if (!String(node, entry.key, out) || !NoControlCharacter(node, entry.key, out)) return false;
    for (std::size_t open = out.find('{'); open != std::string::npos;
         open = out.find('{', open + 1)) {
      const std::size_t close = out.find('}', open);
      const std::string place =
          close == std::string::npos ? out.substr(open) : out.substr(open, close - open + 1);
      if (close == std::string::npos || entry.places.find(place) == std::string_view::npos) {
        std::string what = Quoted(entry.key) + " has no place " + place;
        what += entry.places.empty() ? ": it has none"
                                     : ": its places are " + std::string(entry.places);
        return Fail(node.source(), what);
      }
    }
    const auto count_words = [&out] {
      std::size_t count = 0;
      bool in_word = false;
      for (const char c : out) {
        if (c != ' ' && !in_word) ++count;
        in_word = c != ' ';
      }
      return count;
    };
    if (entry.word == model::Word::kWeekdays && count_words() != 7) {
      return Fail(node.source(), "\"weekdays\" must be seven words, Monday first");
    }
    if (entry.word == model::Word::kMonths && count_words() != 12) {
      return Fail(node.source(), "\"months\" must be twelve words, January first");
    }
    return true;
  }

  bool PageTexts(const toml::key& letter, const toml::node& node, model::WebLanguage& out) {
    if (!Letter(letter.source(), letter.str(), out.letter)) return false;
    out.place = {letter.source().begin.line, letter.source().begin.column};
    const toml::table* table = nullptr;
    if (!Table(node, std::string("texts.") + std::string(letter.str()), table)) return false;
    bool has_lang = false;
    for (const auto& [key, value] : *table) {
      if (key.str() == "lang") {
        if (!(has_lang = LanguageTag(value, out.lang))) return false;
        continue;
      }
      const model::WordEntry* entry = nullptr;
      for (const model::WordEntry& candidate : model::kWordEntries) {
        if (candidate.key == key.str()) entry = &candidate;
      }
      if (entry == nullptr) return UnknownKey(key);
      std::string word;
      if (!PageWord(value, *entry, word)) return false;
      out.words.emplace_back(entry->word, std::move(word));
    }
    return has_lang || Fail(table->source(),
                            std::string("[web.texts.") + out.letter.str() + "] needs a \"lang\"");
  }

  bool PageLanguages(const toml::node& node, std::vector<model::WebLanguage>& out) {
    const toml::table* table = nullptr;
    if (!Table(node, "texts", table)) return false;
    for (const auto& [letter, texts] : *table) {
      model::WebLanguage language;
      if (!PageTexts(letter, texts, language)) return false;
      for (const model::WebLanguage& other : out) {
        if (other.letter == language.letter) {
          return Fail(letter.source(),
                      std::string("language ") + language.letter.str() + " has its texts twice");
        }
      }
      out.push_back(std::move(language));
    }
    return true;
  }

  // The race is checked once the lists are known: `race_at` stays empty without one.
  bool Web(const toml::node& node, model::WebSettings& out, std::optional<std::string>& race,
           toml::source_region& race_at) {
    const toml::table* table = nullptr;
    if (!Table(node, "web", table)) return false;
    bool has_folder = false;
    out.title = "TOP lists";
    for (const auto& [key, value] : *table) {
      bool good = true;
      if (key.str() == "folder") {
        good = has_folder = Path(value, "folder", out.folder);
      } else if (key.str() == "title") {
        // The page is UTF-8: the title stays as written.
        good = String(value, "title", out.title) && NoControlCharacter(value, "title", out.title);
      } else if (key.str() == "race") {
        std::string name;
        good = String(value, "race", name);
        race = name;
        race_at = value.source();
      } else if (key.str() == "language") {
        std::string name;
        good = String(value, "language", name) &&
               Letter(value.source(), name, out.index_language.emplace());
        out.index_language_place = {value.source().begin.line, value.source().begin.column};
      } else if (key.str() == "private_names") {
        good = Path(value, "private_names", out.private_names);
      } else if (key.str() == "short_names") {
        good = Boolean(value, "short_names", out.short_names);
      } else if (key.str() == "figures") {
        good = Boolean(value, "figures", out.figures);
      } else if (key.str() == "texts") {
        good = PageLanguages(value, out.languages);
      } else {
        good = UnknownKey(key);
      }
      if (!good) return false;
    }
    return has_folder || Fail(table->source(), "[web] needs a \"folder\"");
  }

  // The race names a list by its bulletin, or the run's own by parameter 2: spelt alike, or any
  // name of the same file. It is kept as the list's key. Without a parameter 2 a race that names
  // no list may be the run's own, and is kept as it is named.
  bool Race(const std::optional<std::string>& race, const toml::source_region& race_at,
            const std::vector<ParsedList>& lists, std::optional<std::string_view> own_bulletin,
            const BulletinKey& key_of, std::string& out) {
    if (!race) {
      out = model::ListKeyOf(lists.empty() ? own_bulletin.value_or(std::string_view())
                                           : std::string_view(lists[0].list.bulletin));
      return true;
    }
    const std::optional<std::string> race_key = key_of(*race);
    const auto names = [&](std::string_view bulletin) {
      if (DosSpelling(bulletin) == DosSpelling(*race)) return true;
      return race_key.has_value() && key_of(bulletin) == race_key;
    };
    if (own_bulletin && names(*own_bulletin)) {
      out = model::ListKeyOf(*own_bulletin);
      return true;
    }
    for (const ParsedList& parsed : lists) {
      if (names(parsed.list.bulletin)) {
        out = model::ListKeyOf(parsed.list.bulletin);
        return true;
      }
    }
    if (!own_bulletin) {
      out = model::ListKeyOf(*race);
      return true;
    }
    return Fail(race_at, std::string("\"race\" ") + Quoted(*race) +
                             " names no list's bulletin and not parameter 2");
  }

  // No two lists, no two period bulletins, and none of them and the run's own bulletins, may
  // write one file, nor be spelt alike.
  bool BulletinNames(const std::vector<ParsedList>& lists,
                     std::optional<std::string_view> own_bulletin, const BulletinKey& key_of) {
    struct Taken {
      std::string spelling;
      std::optional<std::string> key;
      std::string owner;  // "list 2's", "list 2's week bulletin"
    };
    std::optional<Taken> own;
    if (own_bulletin) own = Taken{DosSpelling(*own_bulletin), key_of(*own_bulletin), ""};
    std::vector<Taken> taken;
    const auto take = [&](const std::string& name, const toml::source_region& at,
                          std::string owner) {
      Taken mine{DosSpelling(name), key_of(name), std::move(owner)};
      const auto same = [&mine](const Taken& other) {
        return mine.spelling == other.spelling || (mine.key && mine.key == other.key);
      };
      if (own && same(*own)) {
        return Fail(at, std::string("bulletin ") + Quoted(name) + " is the run's own, parameter 2");
      }
      for (const Taken& other : taken) {
        if (same(other)) {
          return Fail(at, std::string("bulletin ") + Quoted(name) + " is " + other.owner + " too");
        }
      }
      taken.push_back(std::move(mine));
      return true;
    };
    for (std::size_t i = 0; i < lists.size(); ++i) {
      const ParsedList& parsed = lists[i];
      const std::string list = "list " + std::to_string(i + 1) + "'s";
      if (!take(parsed.list.bulletin, parsed.bulletin_at, list)) return false;
      for (std::size_t p = 0; p < parsed.list.periods.size(); ++p) {
        const model::PeriodBulletin& period = parsed.list.periods[p];
        const std::string kind(kPeriods[static_cast<std::size_t>(period.kind)].name);
        if (!take(period.bulletin, parsed.periods[p].bulletin_at,
                  list + " " + kind + " bulletin")) {
          return false;
        }
      }
    }
    return true;
  }

  bool Settings(const toml::table& root, std::optional<std::string_view> own_bulletin,
                const BulletinKey& key_of, model::Settings& out) {
    std::vector<ParsedList> lists;
    std::optional<toml::source_region> web_at;
    std::optional<std::string> race;
    toml::source_region race_at;
    for (const auto& [key, value] : root) {
      if (key.str() == "history") {
        if (!History(value, out.history.emplace())) return false;
        continue;
      }
      if (key.str() == "web") {
        if (!Web(value, out.web.emplace(), race, race_at)) return false;
        web_at = value.source();
        continue;
      }
      if (key.str() != "lists") return UnknownKey(key);
      const toml::array* array = value.as_array();
      if (array == nullptr) {
        return Fail(value.source(), "\"lists\" must be an array of tables, as [[lists]]");
      }
      for (const toml::node& element : *array) {
        ParsedList parsed;
        if (!List(element, parsed)) return false;
        lists.push_back(std::move(parsed));
      }
    }
    // What a history shows needs one to be kept.
    if (!out.history) {
      if (web_at) return Fail(*web_at, "[web] needs a [history]");
      for (const ParsedList& parsed : lists) {
        if (parsed.periods.empty()) continue;
        const auto kind = static_cast<std::size_t>(parsed.list.periods[0].kind);
        return Fail(
            parsed.periods[0].table_at,
            std::string("a ") + std::string(kPeriods[kind].name) + " bulletin needs a [history]");
      }
    }
    if (!BulletinNames(lists, own_bulletin, key_of)) return false;
    if (out.web && !Race(race, race_at, lists, own_bulletin, key_of, out.web->race_list)) {
      return false;
    }
    for (ParsedList& parsed : lists) {
      parsed.list.key = model::ListKeyOf(parsed.list.bulletin);
      out.lists.push_back(std::move(parsed.list));
    }
    return true;
  }
};

}  // namespace

std::string SettingsErrorPlace(const SettingsError& error) {
  std::string place = "line " + std::to_string(error.line);
  place += " column " + std::to_string(error.column);
  place += ": " + error.what;
  return place;
}

std::variant<model::Settings, SettingsError> ParseSettings(
    std::string_view text, std::string_view path, std::optional<std::string_view> own_bulletin,
    const BulletinKey& key_of) {
  // What the parser could not take whole: a file the size of no settings, and keys so deep that
  // it would run out of stack before it could refuse them.
  if (text.size() > kSettingsFileLimit) {
    const SettingsError past = PlaceOfByte(text, kSettingsFileLimit);
    return SettingsError{past.line, past.column, "the settings file is longer than 1 MiB"};
  }
  if (const std::optional<internal::TooDeep> deep = internal::FindTooDeepKey(text, kMaxKeyDepth)) {
    return SettingsError{deep->line, deep->column,
                         deep->header ? "a table header nests deeper than 8 tables"
                                      : "a key nests deeper than 8 tables (its own parts and its "
                                        "table header's)"};
  }
  // The house allows no exception but the run's end: toml++'s is caught here, at once, and
  // becomes the settings error.
  toml::table root;
  try {
    root = toml::parse(Shielded(text), path);
  } catch (const toml::parse_error& error) {
    return At(error.source(), Unshielded(error.description()));
  }
  Checks checks;
  checks.place_of = &key_of;
  model::Settings settings{.path = std::string(path), .lists = {}, .history = {}, .web = {}};
  if (!checks.Settings(root, own_bulletin, key_of, settings)) return *checks.fault;
  return settings;
}

std::optional<model::Settings> ReadSettings(dosenv::Dos& dos,
                                            const std::optional<std::string>& named,
                                            std::optional<std::string_view> own_bulletin) {
  const std::string path = named ? *named : std::string(kSettingsFileName);
  platform::Result<dosenv::DosFile> file =
      dosenv::OpenRetrying(dos, path, platform::kReadDenyNone, kSettingsFileRetry);
  if (!file) {
    if (!named && file.error().IsNotFound()) return std::nullopt;
    dosenv::EndRun(dosenv::StopKind::kSettingsFileUnreadable, path, file.error());
  }
  std::string text;
  std::array<std::uint8_t, 4096> block{};
  // Read no further than the parse needs to refuse a file too long.
  while (text.size() <= kSettingsFileLimit) {
    const platform::Result<std::size_t> got = file->Read(block);
    if (!got) dosenv::EndRun(dosenv::StopKind::kSettingsFileUnreadable, path, got.error());
    if (*got == 0) break;
    text.append(reinterpret_cast<const char*>(block.data()), *got);
  }
  file->Release();
  auto parsed = ParseSettings(text, path, own_bulletin, [&dos](std::string_view name) {
    return dos.files().SameFileKey(name);
  });
  if (auto* error = std::get_if<SettingsError>(&parsed)) {
    dosenv::EndRun(dosenv::StopKind::kSettingsFileFaulty, path, {}, SettingsErrorPlace(*error));
  }
  return std::get<model::Settings>(std::move(parsed));
}

}  // namespace input
