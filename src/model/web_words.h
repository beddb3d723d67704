// SPDX-License-Identifier: MIT
// The words of the web page, its charts and its feed: built-in English ones, and the key by
// which [web.texts.<c>] of the settings file sets each for one language. A word may hold
// places such as {list}, which the page fills in; each word names the places it has.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace model {

// Gives each fixed text of the page a number and uses that number as an index into two arrays: the
// constant table of built-in English words and the words of one language. A WebWords starts as a
// full copy of the English, Set then overwrites single words, and operator[] reads whatever stands
// there, so a word nobody set stays English. Both lookups go straight to the index without a
// search, which is right only while the table follows the enumerators one for one; a static_assert
// checks that order at compile time.
enum class Word : std::uint8_t {
  // No enumerator has a value written out, so they count up from 0: kLanguageName is 0, kIntro 1
  // and kDateTime, the last, 74. A new word put in the middle shifts all those after it, and its
  // entry must go in at the same position of kWordEntries, with the array's size raised by one.
  kLanguageName,
  kIntro,
  kLanguagesNav,
  kListsNav,
  kListSummary,
  kMovementKey,
  kAllTime,
  kSinceReset,
  kThisWeek,
  kThisMonth,
  kThisYear,
  kLastWeek,
  kLastMonth,
  kLastYear,
  kTableCaption,
  kSinceDay,
  kWeekPeriod,
  kMonthPeriod,
  kYearPeriod,
  kPeriodLine,
  // Unlike kPeriodLine this one also has {date}, the day the counting began, for a period that was
  // not counted from its start.
  kPeriodLineLate,
  kPlace,
  kName,
  kMove,
  kAllUsers,
  kNoOneYet,
  kMovedUp,
  kMovedDown,
  kSamePlace,
  kNewInTable,
  kCalls,
  kMessages,
  kUploads,
  kDownloads,
  kTimeOnLine,
  kHours,
  kCharts,
  kNightlyTitle,
  kNightlyAxis,
  kNightAxis,
  kAverage,
  kNotEnoughNights,
  kNightlyAlt,
  kNightlyAltTonight,
  kNightlyAltEmpty,
  kNightlyCaption,
  kRaceTitle,
  kRaceAxis,
  kRaceNightAxis,
  kRaceEmpty,
  kRaceAlt,
  kRaceAltEmpty,
  kNotPlaced,
  kRaceCaption,
  kFame,
  kFameIntro,
  kList,
  kCount,
  kInHours,
  kBulletins,
  kBulletinCaption,
  kFeedLink,
  kFiguresLink,
  kFeedTitle,
  kWinner,
  kNewNumberOne,
  kNoWinner,
  kMade,
  kPrivacy,
  kNameLeftOff,
  // One text with all seven names, Monday first, separated by spaces; a translation has to keep
  // that order and number.
  kWeekdays,
  // Built like kWeekdays: twelve names in one text, January first.
  kMonths,
  kDate,
  kShortDate,
  // Its {date} stands for a whole date, so the built-in word adds only the hour and minute to it.
  kDateTime,
};

// One row of the table. The views own nothing; in kWordEntries they point at string literals,
// which last for the whole run.
struct WordEntry {
  Word word;
  // Settings files refer to a word by this text, not by its enumerator: renaming the enumerator
  // leaves them working, while changing the key orphans the lines that use it.
  std::string_view key;          // its key in [web.texts.<c>]
  std::string_view english;      // the built-in word
  // Lists what a word may use, not what the English does use: kShortDate allows {month} too,
  // though its built-in text has only {day} and {mon}. Empty for a word without places.
  std::string_view places = "";  // the places it may hold, as "{list}{table}"
};

// Every word, in the order of Word.
inline constexpr std::array<WordEntry, 75> kWordEntries = {{
    {Word::kLanguageName, "language_name", "English"},
    {Word::kIntro, "intro", "The TOP lists after the run of {time}.", "{time}"},
    {Word::kLanguagesNav, "languages_nav", "Languages"},
    {Word::kListsNav, "lists_nav", "The lists"},
    {Word::kListSummary, "list_summary", "Tonight, this and last week, month and year"},
    {Word::kMovementKey, "movement_key",
     "Each place against the same table the night before: \u25B2 up and \u25BC down by that many "
     "places, = the same place, new: not in that table the night before."},
    {Word::kAllTime, "all_time", "All time"},
    {Word::kSinceReset, "since_reset", "Since the reset"},
    {Word::kThisWeek, "this_week", "This week"},
    {Word::kThisMonth, "this_month", "This month"},
    {Word::kThisYear, "this_year", "This year"},
    {Word::kLastWeek, "last_week", "Last week"},
    {Word::kLastMonth, "last_month", "Last month"},
    {Word::kLastYear, "last_year", "Last year"},
    {Word::kTableCaption, "table_caption", "{list}: {table}", "{list}{table}"},
    {Word::kSinceDay, "since_day", "{table}, since {day}", "{table}{day}"},
    {Word::kWeekPeriod, "week_period", "The week of {date}", "{date}"},
    {Word::kMonthPeriod, "month_period", "{month} {year}", "{month}{year}"},
    {Word::kYearPeriod, "year_period", "The year {year}", "{year}"},
    {Word::kPeriodLine, "period_line", "{period}, as of the run of {time}.", "{period}{time}"},
    {Word::kPeriodLineLate, "period_line_late",
     "{period}, counted since {date}, as of the run of {time}.", "{period}{date}{time}"},
    {Word::kPlace, "place", "Place"},
    {Word::kName, "name", "Name"},
    {Word::kMove, "move", "Move"},
    {Word::kAllUsers, "all_users", "All users"},
    {Word::kNoOneYet, "no_one_yet", "No one yet."},
    {Word::kMovedUp, "moved_up", "up"},
    {Word::kMovedDown, "moved_down", "down"},
    {Word::kSamePlace, "same_place", "same place"},
    {Word::kNewInTable, "new_in_table", "new"},
    {Word::kCalls, "calls", "Calls"},
    {Word::kMessages, "messages", "Messages"},
    {Word::kUploads, "uploads", "Uploads"},
    {Word::kDownloads, "downloads", "Downloads"},
    {Word::kTimeOnLine, "time_on_line", "Time on line"},
    {Word::kHours, "hours", "Hours"},
    {Word::kCharts, "charts", "Nights and the race"},
    {Word::kNightlyTitle, "nightly_title", "Calls per night, the last {count} nights", "{count}"},
    {Word::kNightlyAxis, "nightly_axis", "Calls per night"},
    {Word::kNightAxis, "night_axis", "Night of the run"},
    {Word::kAverage, "average", "average {count}", "{count}"},
    {Word::kNotEnoughNights, "not_enough_nights", "Not enough nights yet"},
    {Word::kNightlyAlt, "nightly_alt",
     "Bar chart of the calls per night over the last {count} nights, {first} to {last}: "
     "{average} a night on average, most {most} on {most_day}.",
     "{count}{first}{last}{average}{most}{most_day}"},
    {Word::kNightlyAltTonight, "nightly_alt_tonight", "Tonight {count}.", "{count}"},
    {Word::kNightlyAltEmpty, "nightly_alt_empty",
     "Bar chart of the calls per night: the history has no two nights yet."},
    {Word::kNightlyCaption, "nightly_caption",
     "The board's calls night by night: each bar is the calls of all users since the run "
     "before; the dashed line is their average."},
    {Word::kRaceTitle, "race_title", "{list}: the race of {month}", "{list}{month}"},
    {Word::kRaceAxis, "race_axis", "{value} this month", "{value}"},
    {Word::kRaceNightAxis, "race_night_axis", "Night of {month}", "{month}"},
    {Word::kRaceEmpty, "race_empty", "No one yet this month"},
    {Word::kRaceAlt, "race_alt",
     "Line chart of the race of {month} in {list}, the top {count} night by night from {first} "
     "to {last}. Tonight: {standings}.",
     "{month}{list}{count}{first}{last}{standings}"},
    {Word::kRaceAltEmpty, "race_alt_empty",
     "Line chart of the race of {month} in {list}: no one yet.", "{month}{list}"},
    {Word::kNotPlaced, "not_placed", "not placed"},
    {Word::kRaceCaption, "race_caption",
     "This month's top five in {list}, night by night; a line breaks where its user was not in "
     "the month's table.",
     "{list}"},
    {Word::kFame, "fame", "Hall of fame"},
    {Word::kFameIntro, "fame_intro",
     "The top three of every list in each month and year that has ended, the newest first."},
    {Word::kList, "list", "List"},
    {Word::kCount, "count", "Count"},
    {Word::kInHours, "in_hours", "{list} (hours)", "{list}"},
    {Word::kBulletins, "bulletins", "As on the board"},
    {Word::kBulletinCaption, "bulletin_caption", "{list}: the bulletin as callers see it",
     "{list}"},
    {Word::kFeedLink, "feed_link", "The winners of each week and month as a feed (Atom)"},
    {Word::kFiguresLink, "figures_link", "Tonight's figures as JSON"},
    {Word::kFeedTitle, "feed_title", "{title}: the winners", "{title}"},
    {Word::kWinner, "winner", "{list}: {name}, {value}", "{list}{name}{value}"},
    {Word::kNewNumberOne, "new_number_one", "{winner} (new number one)", "{winner}"},
    {Word::kNoWinner, "no_winner", "{list}: no one", "{list}"},
    {Word::kMade, "made", "Made by velmoran on {time}. Time on line is shown in whole hours.",
     "{time}"},
    {Word::kPrivacy, "privacy",
     "Would you rather your name were not on this page? Ask the SysOp: it can be left off here "
     "and stay in the board's own bulletins."},
    {Word::kNameLeftOff, "name_left_off", "(name left off)"},
    {Word::kWeekdays, "weekdays", "Monday Tuesday Wednesday Thursday Friday Saturday Sunday"},
    {Word::kMonths, "months",
     "January February March April May June July August September October November December"},
    {Word::kDate, "date", "{weekday} {day} {month} {year}", "{weekday}{day}{month}{year}"},
    {Word::kShortDate, "short_date", "{day} {mon}", "{day}{mon}{month}"},
    {Word::kDateTime, "date_time", "{date}, {hour}:{minute}", "{date}{hour}{minute}"},
}};

// Taken from the table, not from the enumeration, and also the size of every WebWords.
inline constexpr std::size_t kWordCount = kWordEntries.size();

// Compares each entry's own word with its position. If the entries of kIntro and kLanguagesNav
// were swapped, position 1 would hold the value 2 and the result would be false. An array enlarged
// without a new entry fails as well: its last element is zero-filled, so its word reads as
// kLanguageName, 0, at position 75.
constexpr bool EntriesInOrder() {
  for (std::size_t i = 0; i < kWordCount; ++i) {
    if (static_cast<std::size_t>(kWordEntries[i].word) != i) return false;
  }
  return true;
}
// Stops the build on a misplaced entry, which would otherwise show up only as a wrong text on the
// page.
static_assert(EntriesInOrder(), "kWordEntries follows Word");

// The reference is to the constant table and stays valid for the whole run. The index is not
// checked, so `word` must be one of the enumerators.
constexpr const WordEntry& EntryOf(Word word) {
  return kWordEntries[static_cast<std::size_t>(word)];
}

// One language's words, UTF-8, unescaped: the page escapes each as it writes it.
class WebWords {
 public:
  WebWords() {
    // Copied by position, without a look at the entry's word; the order asserted above makes
    // words_[i] the text of the Word with value i.
    for (std::size_t i = 0; i < kWordCount; ++i) words_[i] = std::string(kWordEntries[i].english);
  }
  // Returns a reference into this object: it must not outlive it, and a later Set of the same word
  // changes the text behind it.
  const std::string& operator[](Word word) const { return words_[static_cast<std::size_t>(word)]; }
  // Replaces the word whole, and the last call for a word wins. The text is stored as given: its
  // places are not compared with WordEntry::places, and an empty text stays empty instead of
  // falling back to English.
  void Set(Word word, std::string text) {
    words_[static_cast<std::size_t>(word)] = std::move(text);
  }

 private:
  // Indexed by the value of Word. The strings are this object's own, so setting a word for one
  // language leaves the other languages and the built-in table untouched.
  std::array<std::string, kWordCount> words_;
};

}  // namespace model
