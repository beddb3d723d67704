// SPDX-License-Identifier: MIT
// The TOP lists a settings file asks for beside the run's own bulletins: each ranks one counter
// of the user record into the same two tables, all-time and since the statistics reset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/totals.h"
#include "model/web_words.h"
#include "textutil/text.h"
#include "textutil/upcase.h"

namespace model {

enum class Counter : std::uint8_t { kCalls, kMessages, kUploads, kDownloads, kTimeOnLine };

// The two fields of Totals (and of a user's counters) a list ranks by: the count, and the count
// at the last statistics reset.
struct CounterFields {
  std::int32_t Totals::*value;
  std::int32_t Totals::*at_reset;
};

constexpr CounterFields FieldsOf(Counter counter) {
  switch (counter) {
    case Counter::kMessages: return {&Totals::counter_a, &Totals::counter_a_at_reset};
    case Counter::kUploads: return {&Totals::counter_b, &Totals::counter_b_at_reset};
    case Counter::kDownloads: return {&Totals::counter_c, &Totals::counter_c_at_reset};
    case Counter::kTimeOnLine: return {&Totals::online_minutes, &Totals::online_minutes_at_reset};
    case Counter::kCalls: break;
  }
  return {&Totals::ranked_count, &Totals::ranked_count_at_reset};
}

// The settings file's name of each counter.
constexpr std::string_view CounterName(Counter counter) {
  switch (counter) {
    case Counter::kMessages: return "messages";
    case Counter::kUploads: return "uploads";
    case Counter::kDownloads: return "downloads";
    case Counter::kTimeOnLine: return "time";
    case Counter::kCalls: break;
  }
  return "calls";
}

// Time on line is ranked by the minutes and shown in whole hours, cut toward zero as the online
// time's hours are; every other counter is shown as it is counted.
inline constexpr std::int32_t kMinutesPerHour = 60;
constexpr std::int32_t ShownValue(Counter counter, std::int32_t value) {
  return counter == Counter::kTimeOnLine ? value / kMinutesPerHour : value;
}

// The texts one language shows instead of its language file's: the title (L1), the figures'
// heading (L4) and the tables' total caption (L5), in code page 865. An absent one is the
// language file's own.
struct ListTexts {
  textutil::Text<1> letter;  // the language, upper-cased
  std::optional<std::string> title;
  std::optional<std::string> value_heading;
  std::optional<std::string> totals_caption;
  // A period bulletin's heading of this period's table (L2), which the day the period counts
  // from follows.
  std::optional<std::string> since_heading;
};

// The week, month and year of a history a list can have bulletins of.
enum class PeriodKind : std::uint8_t { kWeek, kMonth, kYear };
enum class WeekStart : std::uint8_t { kMonday, kSunday };

// A list's bulletin of one period: last period's final table beside this period's so far.
struct PeriodBulletin {
  PeriodKind kind = PeriodKind::kWeek;
  std::string bulletin;  // the base name, a DOS path as parameter 2
  std::vector<ListTexts> texts;
};

// A list as the history, the figures and the web page know it: its bulletin base name with the
// letters upper-cased as DOS reads names, code page 865. The one way a list's key is made: the
// settings make each list's once, the driver the run's own list's (parameter 2, calls).
inline std::string ListKeyOf(std::string_view bulletin) {
  std::string key(bulletin);
  for (char& c : key) c = static_cast<char>(textutil::UpcaseChar(static_cast<std::uint8_t>(c)));
  return key;
}

struct TopList {
  Counter counter = Counter::kCalls;
  std::string bulletin;  // the base name, a DOS path as parameter 2
  std::string key;       // ListKeyOf(bulletin)
  std::vector<ListTexts> texts;
  std::vector<PeriodBulletin> periods;  // made after the list's own, week, month, year
};

// Where in the settings file a key stands, for a fault found only once the run knows more (a
// language the board has no file for): lines and columns from 1.
struct SettingsPlace {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

// The nightly history: an SQLite database, and the day a week starts on.
struct HistorySettings {
  std::string path;  // as written: a Linux path, or a DOS path of a mapped drive
  WeekStart week_start = WeekStart::kMonday;
  // Where the settings file names the path, for a fault of it found once the run's other files
  // are known.
  SettingsPlace path_place{};
  // How long a run waits for another program that holds the database, in milliseconds.
  std::uint32_t busy_timeout_ms = 10000;
};

// One language's page, [web.texts.<c>]: its language tag and the words it sets.
struct WebLanguage {
  textutil::Text<1> letter;                         // the language file's letter, upper-cased
  std::string lang;                                 // the page's lang, as "nb"
  std::vector<std::pair<Word, std::string>> words;  // UTF-8, checked
  SettingsPlace place;                              // of [web.texts.<c>]
};

// The static web page, written after the history into `folder`.
struct WebSettings {
  std::string folder;
  std::string title;      // the page's heading, UTF-8; the settings' default when absent
  std::string race_list;  // the key of the list whose month race the chart draws (ListKeyOf)
  // The language of index.html; the first language file's when absent.
  std::optional<textutil::Text<1>> index_language;
  SettingsPlace index_language_place;
  std::vector<WebLanguage> languages;
  // A file of names, one a line as the exclusion file, that the page, its charts, its feed and
  // its figures never show; empty: none.
  std::string private_names;
  bool short_names = false;  // "Anne Berg" shown as "Anne B."
  bool figures = false;      // the run's figures as figures.json beside the page
};

// What a settings file says. Without a settings file the run has no settings at all, which is
// not the same as a settings file without lists: only the latter gives the figures file its
// schema version.
struct Settings {
  std::string path;  // the file it was read from
  std::vector<TopList> lists;
  std::optional<HistorySettings> history;
  std::optional<WebSettings> web;  // only with a history
};

}  // namespace model
