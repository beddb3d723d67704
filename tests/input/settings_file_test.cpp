// SPDX-License-Identifier: MIT
// The settings file: what a good one gives, and what each fault says and where.
#include "input/settings_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace input {
namespace {

// Names compared as DOS compares them, without regard to ASCII case.
std::optional<std::string> UpcasedKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

std::variant<model::Settings, SettingsError> Parse(std::string_view text) {
  return ParseSettings(text, "velmoran.toml", "BULLET", UpcasedKey);
}

TEST(SettingsFile, TheSampleBoardsFileTurnsOnEveryListWithItsTexts) {
  std::ifstream in(std::string(VELMORAN_SOURCE_DIR) + "/examples/board/velmoran.toml");
  std::stringstream text;
  text << in.rdbuf();
  const auto parsed = Parse(text.str());
  ASSERT_TRUE(std::holds_alternative<model::Settings>(parsed))
      << SettingsErrorPlace(std::get<SettingsError>(parsed));
  const model::Settings& settings = std::get<model::Settings>(parsed);
  EXPECT_EQ(settings.path, "velmoran.toml");
  ASSERT_EQ(settings.lists.size(), 5U);
  const model::Counter order[] = {model::Counter::kMessages, model::Counter::kUploads,
                                  model::Counter::kDownloads, model::Counter::kTimeOnLine,
                                  model::Counter::kCalls};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(settings.lists[i].counter, order[i]) << i;
  const model::TopList& time = settings.lists[3];
  EXPECT_EQ(time.bulletin, "TOPTIME");
  ASSERT_EQ(time.texts.size(), 2U);
  EXPECT_EQ(time.texts[1].letter.str(), "N");
  // UTF-8 in the file, code page 865 in the program: å is byte 134.
  EXPECT_EQ(time.texts[1].title, "Velmoran BBS - mest tid p\x86koblet");
  EXPECT_EQ(time.texts[1].value_heading, "Timer");
  // The calls list names only its title: the other lines stay the language file's.
  EXPECT_EQ(settings.lists[4].texts[0].value_heading, std::nullopt);

  ASSERT_TRUE(settings.history.has_value());
  EXPECT_EQ(settings.history->path, "history/velmoran.db");
  EXPECT_EQ(settings.history->week_start, model::WeekStart::kMonday);
  ASSERT_TRUE(settings.web.has_value());
  EXPECT_EQ(settings.web->folder, "web");
  EXPECT_EQ(settings.web->title, "Velmoran BBS");
  EXPECT_EQ(settings.web->race_list, "TOPMSG");  // the first list's
  const model::TopList& uploads = settings.lists[1];
  ASSERT_EQ(uploads.periods.size(), 2U);
  EXPECT_EQ(uploads.periods[0].kind, model::PeriodKind::kWeek);
  EXPECT_EQ(uploads.periods[0].bulletin, "TOPUPW");
  EXPECT_EQ(uploads.periods[1].kind, model::PeriodKind::kMonth);
  EXPECT_EQ(uploads.periods[1].bulletin, "TOPUPM");
  ASSERT_EQ(uploads.periods[1].texts.size(), 2U);
  EXPECT_EQ(uploads.periods[1].texts[1].since_heading, "Denne m\x86neden fra");
  EXPECT_TRUE(settings.lists[3].periods.empty());
}

// A history, a web page and period bulletins are each opt-in: their keys' defaults, the order
// the periods are made in whatever the file's, and the race found in any letter case.
TEST(SettingsFile, HistoryWebAndPeriodsTakeTheirDefaultsAndOrder) {
  const auto none = Parse("[[lists]]\ncounter = \"time\"\nbulletin = \"T\"\n");
  ASSERT_TRUE(std::holds_alternative<model::Settings>(none));
  EXPECT_FALSE(std::get<model::Settings>(none).history.has_value());
  EXPECT_FALSE(std::get<model::Settings>(none).web.has_value());

  const auto own = Parse(
      "[history]\npath = \"h.db\"\nweek_starts = \"sunday\"\n"
      "[web]\nfolder = \"/srv/www\"\n");
  ASSERT_TRUE(std::holds_alternative<model::Settings>(own));
  const model::Settings& bare = std::get<model::Settings>(own);
  EXPECT_EQ(bare.history->week_start, model::WeekStart::kSunday);
  EXPECT_EQ(bare.history->busy_timeout_ms, 10000U);
  EXPECT_EQ(bare.web->title, "TOP lists");
  EXPECT_EQ(bare.web->race_list, "BULLET");  // no lists: parameter 2's

  const auto periods = Parse(
      "[history]\npath = \"h.db\"\n[web]\nfolder = \"w\"\nrace = \"toptime\"\n"
      "[[lists]]\ncounter = \"calls\"\nbulletin = \"TOPCALLS\"\n"
      "[[lists]]\ncounter = \"time\"\nbulletin = \"TopTime\"\n"
      "[lists.year]\nbulletin = \"TY\"\n[lists.week]\nbulletin = \"TW\"\n"
      "[lists.week.texts.e]\nsince_heading = \"This week from\"\n"
      "[lists.month]\nbulletin = \"TM\"\n");
  ASSERT_TRUE(std::holds_alternative<model::Settings>(periods))
      << SettingsErrorPlace(std::get<SettingsError>(periods));
  const model::Settings& with = std::get<model::Settings>(periods);
  EXPECT_EQ(with.web->race_list, "TOPTIME");
  const model::TopList& time = with.lists[1];
  ASSERT_EQ(time.periods.size(), 3U);
  const model::PeriodKind order[] = {model::PeriodKind::kWeek, model::PeriodKind::kMonth,
                                     model::PeriodKind::kYear};
  const char* const names[] = {"TW", "TM", "TY"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(time.periods[i].kind, order[i]) << i;
    EXPECT_EQ(time.periods[i].bulletin, names[i]) << i;
  }
  EXPECT_EQ(time.periods[0].texts[0].letter.str(), "E");
  EXPECT_EQ(time.periods[0].texts[0].since_heading, "This week from");
}

// How long a run waits for another program that holds the history is given in seconds, from
// none at all to a minute.
TEST(SettingsFile, TheHistorysBusyTimeoutIsWholeSeconds) {
  const struct {
    const char* value;
    std::uint32_t ms;
  } cases[] = {{"0", 0}, {"1", 1000}, {"60", 60000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto parsed =
        Parse(std::string("[history]\npath = \"h.db\"\nbusy_timeout = ") + c.value + "\n");
    ASSERT_TRUE(std::holds_alternative<model::Settings>(parsed))
        << SettingsErrorPlace(std::get<SettingsError>(parsed));
    EXPECT_EQ(std::get<model::Settings>(parsed).history->busy_timeout_ms, c.ms);
  }
}

// Words with markup are taken as they are: the page escapes them where it writes them.
TEST(SettingsFile, TheWebPageTakesItsLanguagesWordsAndNames) {
  const auto parsed = Parse(
      "[history]\npath = \"h.db\"\n[web]\nfolder = \"w\"\nlanguage = \"n\"\n"
      "private_names = \"private.txt\"\nshort_names = true\nfigures = true\n"
      "[web.texts.n]\nlang = \"nb\"\nplace = \"<b>Plass</b> & \\\"nr\\\"\"\n"
      "intro = \"Etter {time}.\"\n");
  ASSERT_TRUE(std::holds_alternative<model::Settings>(parsed))
      << SettingsErrorPlace(std::get<SettingsError>(parsed));
  const model::WebSettings& web = *std::get<model::Settings>(parsed).web;
  EXPECT_EQ(web.index_language, textutil::Text<1>("N"));
  EXPECT_EQ(web.index_language_place.line, 5U);
  EXPECT_EQ(web.private_names, "private.txt");
  EXPECT_TRUE(web.short_names);
  EXPECT_TRUE(web.figures);
  ASSERT_EQ(web.languages.size(), 1U);
  const model::WebLanguage& norwegian = web.languages[0];
  EXPECT_EQ(norwegian.letter.str(), "N");
  EXPECT_EQ(norwegian.lang, "nb");
  EXPECT_EQ(norwegian.place.line, 9U);
  ASSERT_EQ(norwegian.words.size(), 2U);
  // In the order of their keys, as the parser keeps a table.
  EXPECT_EQ(norwegian.words[0].first, model::Word::kIntro);
  EXPECT_EQ(norwegian.words[0].second, "Etter {time}.");
  EXPECT_EQ(norwegian.words[1].first, model::Word::kPlace);
  EXPECT_EQ(norwegian.words[1].second, "<b>Plass</b> & \"nr\"");
  // Without the keys: English only, every name shown whole, no figures.
  const auto bare = Parse("[history]\npath = \"h.db\"\n[web]\nfolder = \"w\"\n");
  const model::WebSettings& plain = *std::get<model::Settings>(bare).web;
  EXPECT_FALSE(plain.index_language.has_value());
  EXPECT_TRUE(plain.languages.empty());
  EXPECT_TRUE(plain.private_names.empty());
  EXPECT_FALSE(plain.short_names);
  EXPECT_FALSE(plain.figures);
}

TEST(SettingsFile, AnEmptyFileHasNoListsAndLowerCaseLanguagesAreUpperCased) {
  const auto empty = Parse("# nothing yet\n");
  ASSERT_TRUE(std::holds_alternative<model::Settings>(empty));
  EXPECT_TRUE(std::get<model::Settings>(empty).lists.empty());

  const auto lower = Parse("[[lists]]\ncounter = \"time\"\nbulletin = \"t\"\n[lists.texts.e]\n");
  ASSERT_TRUE(std::holds_alternative<model::Settings>(lower));
  EXPECT_EQ(std::get<model::Settings>(lower).lists[0].texts[0].letter.str(), "E");
}

TEST(SettingsFile, EachFaultIsNamedWithItsLineAndColumn) {
  const std::string list = "[[lists]]\ncounter = \"uploads\"\nbulletin = \"TOPUP\"\n";
  const std::string history = "[history]\npath = \"h.db\"\n";
  const std::string web = history + "[web]\nfolder = \"w\"\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"colour = 1\n", "line 1 column 1: unknown key \"colour\""},
      {"lists = 3\n", "line 1 column 9: \"lists\" must be an array of tables, as [[lists]]"},
      {"lists = [1]\n", "line 1 column 10: \"lists\" must be a table"},
      {"[[lists]]\ncounter = \"uploads\"\n", "line 1 column 1: a list needs a \"bulletin\""},
      {"[[lists]]\nbulletin = \"TOPUP\"\n", "line 1 column 1: a list needs a \"counter\""},
      {"[[lists]]\ncounter = 5\n", "line 2 column 11: \"counter\" must be a string"},
      {"[[lists]]\ncounter = \"posts\"\n",
       "line 2 column 11: \"counter\" must be calls, messages, uploads, downloads or time, not "
       "\"posts\""},
      {"[[lists]]\ncounter = \"calls\"\ncolour = \"red\"\n",
       "line 3 column 1: unknown key \"colour\""},
      {"[[lists]]\nbulletin = \"\"\n", "line 2 column 12: \"bulletin\" is empty"},
      {"[[lists]]\nbulletin = \"TOP\\tUP\"\n",
       "line 2 column 12: \"bulletin\" must be a DOS path in printable ASCII"},
      {"[[lists]]\nbulletin = \"bullet\"\ncounter = \"time\"\n",
       "line 2 column 12: bulletin \"bullet\" is the run's own, parameter 2"},
      {list + "[[lists]]\ncounter = \"time\"\nbulletin = \"topup\"\n",
       "line 6 column 12: bulletin \"topup\" is list 1's too"},
      {list + "texts = \"E\"\n", "line 4 column 9: \"texts\" must be a table"},
      {list + "[lists.texts.EN]\n",
       "line 4 column 14: a language is named by its one letter, as VELMORAN.E is E, not \"EN\""},
      {list + "[lists.texts]\nE = 1\n", "line 5 column 5: \"texts.E\" must be a table"},
      {list + "[lists.texts.E]\nheading = \"Files\"\n", "line 5 column 1: unknown key \"heading\""},
      {list + "[lists.texts.E]\ntitle = 7\n", "line 5 column 9: \"title\" must be a string"},
      {list + "[lists.texts.E]\ntitle = \"" + std::string(81, 'x') + "\"\n",
       "line 5 column 9: \"title\" is longer than 80 characters"},
      {list + "[lists.texts.E]\nvalue_heading = \"\xE2\x82\xAC\"\n",
       "line 5 column 17: \"value_heading\" holds a character code page 865 does not have"},
      {list + "[lists.texts.E]\ntotals_caption = \"All\\u0007\"\n",
       "line 5 column 18: \"totals_caption\" holds a control character"},
      {list + "[lists.texts.E]\n[lists.texts.e]\n",
       "line 5 column 14: language E has its texts twice"},
      // A list's own texts have no since heading: only a period bulletin's table has one.
      {list + "[lists.texts.E]\nsince_heading = \"Since\"\n",
       "line 5 column 1: unknown key \"since_heading\""},
      {"history = 1\n", "line 1 column 11: \"history\" must be a table"},
      {"[history]\nweek_starts = \"monday\"\n", "line 1 column 1: [history] needs a \"path\""},
      {"[history]\npath = 1\n", "line 2 column 8: \"path\" must be a string"},
      {"[history]\npath = \"\"\n", "line 2 column 8: \"path\" is empty"},
      {"[history]\npath = \"h\\u0001.db\"\n",
       "line 2 column 8: \"path\" holds a control character"},
      {"[history]\npath = \"h.db\"\nweek_starts = \"friday\"\n",
       "line 3 column 15: \"week_starts\" must be monday or sunday, not \"friday\""},
      {"[history]\npath = \"h.db\"\nkeep = 90\n", "line 3 column 1: unknown key \"keep\""},
      // Milliseconds, as SQLite counts them, are far past the longest wait.
      {"[history]\npath = \"h.db\"\nbusy_timeout = 10000\n",
       "line 3 column 16: \"busy_timeout\" must be from 0 to 60 seconds, not 10000"},
      {"[history]\npath = \"h.db\"\nbusy_timeout = 61\n",
       "line 3 column 16: \"busy_timeout\" must be from 0 to 60 seconds, not 61"},
      {"[history]\npath = \"h.db\"\nbusy_timeout = -1\n",
       "line 3 column 16: \"busy_timeout\" must be from 0 to 60 seconds, not -1"},
      {"[history]\npath = \"h.db\"\nbusy_timeout = 0.5\n",
       "line 3 column 16: \"busy_timeout\" must be a whole number of seconds"},
      {"[history]\npath = \"h.db\"\nbusy_timeout = \"10\"\n",
       "line 3 column 16: \"busy_timeout\" must be a whole number of seconds"},
      {"[web]\nfolder = \"web\"\n", "line 1 column 1: [web] needs a [history]"},
      {history + "[web]\ntitle = \"BBS\"\n", "line 3 column 1: [web] needs a \"folder\""},
      {history + "[web]\nfolder = \"web\"\ntitle = \"A\\tB\"\n",
       "line 5 column 9: \"title\" holds a control character"},
      {history + "[web]\nfolder = \"web\"\nrace = \"TOPDL\"\n" + list,
       "line 5 column 8: \"race\" \"TOPDL\" names no list's bulletin and not parameter 2"},
      {list + "[lists.week]\nbulletin = \"TOPUPW\"\n",
       "line 4 column 1: a week bulletin needs a [history]"},
      {history + list + "[lists.month]\ntexts = {}\n",
       "line 6 column 1: \"month\" needs a \"bulletin\""},
      {history + list + "year = 2026\n", "line 6 column 8: \"year\" must be a table"},
      {history + list + "[lists.week]\nbulletin = \"W\"\ncounter = \"calls\"\n",
       "line 8 column 1: unknown key \"counter\""},
      {history + list + "[lists.week]\nbulletin = \"Bullet\"\n",
       "line 7 column 12: bulletin \"Bullet\" is the run's own, parameter 2"},
      {history + list + "[lists.week]\nbulletin = \"TopUp\"\n",
       "line 7 column 12: bulletin \"TopUp\" is list 1's too"},
      {history + list + "[lists.week]\nbulletin = \"W\"\n[lists.month]\nbulletin = \"w\"\n",
       "line 9 column 12: bulletin \"w\" is list 1's week bulletin too"},
      {history + list +
           "[lists.week]\nbulletin = \"W\"\n[[lists]]\ncounter = \"time\"\n"
           "bulletin = \"w\"\n",
       "line 10 column 12: bulletin \"w\" is list 1's week bulletin too"},
      {history + list + "[lists.year.texts.E]\nsince_heading = \"" + std::string(81, 'y') +
           "\"\n[lists.year]\nbulletin = \"Y\"\n",
       "line 7 column 17: \"since_heading\" is longer than 80 characters"},
      {history + list + "[lists.week]\nbulletin = \"W\"\n[lists.week.texts.N]\nsummary = \"x\"\n",
       "line 9 column 1: unknown key \"summary\""},

      // The web page's languages and words.
      {web + "language = \"EN\"\n",
       "line 5 column 12: a language is named by its one letter, as VELMORAN.E is E, not \"EN\""},
      {web + "short_names = \"yes\"\n", "line 5 column 15: \"short_names\" must be true or false"},
      {web + "figures = 1\n", "line 5 column 11: \"figures\" must be true or false"},
      {web + "private_names = \"\"\n", "line 5 column 17: \"private_names\" is empty"},
      {web + "[web.texts.N]\ntitle = \"x\"\n", "line 6 column 1: unknown key \"title\""},
      {web + "[web.texts.N]\nplace = \"Plass\"\n",
       "line 5 column 1: [web.texts.N] needs a \"lang\""},
      {web + "[web.texts.N]\nlang = \"norsk bokmål\"\n",
       "line 6 column 8: \"lang\" must be a language tag, as \"en\" or \"nb\", not "
       "\"norsk bokmål\""},
      {web + "[web.texts.N]\nlang = \"nb-\"\n",
       "line 6 column 8: \"lang\" must be a language tag, as \"en\" or \"nb\", not \"nb-\""},
      {web + "[web.texts.N]\nlang = \"nb\"\nplace = \"Plass\\u001B[2J\"\n",
       "line 7 column 9: \"place\" holds a control character"},
      {web + "[web.texts.N]\nlang = \"nb\"\nintro = \"Etter {tid}\"\n",
       "line 7 column 9: \"intro\" has no place {tid}: its places are {time}"},
      {web + "[web.texts.N]\nlang = \"nb\"\nplace = \"{list}\"\n",
       "line 7 column 9: \"place\" has no place {list}: it has none"},
      {web + "[web.texts.N]\nlang = \"nb\"\nmade = \"Laget {time\"\n",
       "line 7 column 8: \"made\" has no place {time: its places are {time}"},
      {web + "[web.texts.N]\nlang = \"nb\"\nmonths = \"jan feb\"\n",
       "line 7 column 10: \"months\" must be twelve words, January first"},
      {web + "[web.texts.N]\nlang = \"nb\"\nweekdays = \"man tir ons tor fre lør\"\n",
       "line 7 column 12: \"weekdays\" must be seven words, Monday first"},
      {web + "[web.texts.N]\nlang = \"nb\"\n[web.texts.n]\nlang = \"nn\"\n",
       "line 7 column 12: language N has its texts twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = Parse(c.text);
    ASSERT_TRUE(std::holds_alternative<SettingsError>(parsed));
    EXPECT_EQ(SettingsErrorPlace(std::get<SettingsError>(parsed)), c.message);
  }
}

// Names that differ only in letter case, or in \ for /, are one name whatever the file system
// answers: a drive without mapping gives no key, and two Linux folders whose names differ only
// in case are one folder to the host, which reads the bulletins as DOS does.
TEST(SettingsFile, BulletinsSpeltAlikeAreOneNameWhateverTheirKeys) {
  const BulletinKey no_key = [](std::string_view) -> std::optional<std::string> {
    return std::nullopt;
  };
  const BulletinKey as_written = [](std::string_view name) -> std::optional<std::string> {
    return std::string(name);
  };
  const std::string history = "[history]\npath = \"h.db\"\n";
  const std::string list = "[[lists]]\ncounter = \"time\"\nbulletin = \"X:\\\\TOP\"\n";
  struct Case {
    std::string text;
    std::string message;  // empty: read, and the race is parameter 2
  };
  const Case cases[] = {
      {"[[lists]]\ncounter = \"time\"\nbulletin = \"nodir/bull\"\n",
       "line 3 column 12: bulletin \"nodir/bull\" is the run's own, parameter 2"},
      {list + "[[lists]]\ncounter = \"calls\"\nbulletin = \"x:/top\"\n",
       "line 6 column 12: bulletin \"x:/top\" is list 1's too"},
      {history + list + "[lists.week]\nbulletin = \"x:\\\\Top\"\n",
       "line 7 column 12: bulletin \"x:\\Top\" is list 1's too"},
      {history + "[web]\nfolder = \"w\"\nrace = \"nodir/bull\"\n" + list, ""},
  };
  for (const BulletinKey& key_of : {no_key, as_written}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      const auto parsed = ParseSettings(c.text, "velmoran.toml", "NODIR\\BULL", key_of);
      if (c.message.empty()) {
        ASSERT_TRUE(std::holds_alternative<model::Settings>(parsed))
            << SettingsErrorPlace(std::get<SettingsError>(parsed));
        EXPECT_EQ(std::get<model::Settings>(parsed).web->race_list, "NODIR\\BULL");
      } else {
        ASSERT_TRUE(std::holds_alternative<SettingsError>(parsed));
        EXPECT_EQ(SettingsErrorPlace(std::get<SettingsError>(parsed)), c.message);
      }
    }
  }
}

TEST(SettingsFile, ASyntaxErrorIsToml_sOwnWordsAtItsPlace) {
  const auto parsed = Parse("[[lists]]\ncounter = uploads\n");
  ASSERT_TRUE(std::holds_alternative<SettingsError>(parsed));
  const SettingsError& error = std::get<SettingsError>(parsed);
  EXPECT_EQ(error.line, 2U);
  EXPECT_EQ(error.column, 11U);
  EXPECT_FALSE(error.what.empty());
}

// A list may be written inline too; values nested deeper than the keys ever go are refused by the
// parser before they can take the stack the run has.
TEST(SettingsFile, InlineListsAreReadAndDeepNestingIsRefused) {
  const auto inline_list = Parse(
      "lists = [{counter = \"downloads\", bulletin = \"DL\", texts = {N = {title = \"Ned\"}}}]\n");
  ASSERT_TRUE(std::holds_alternative<model::Settings>(inline_list));
  EXPECT_EQ(std::get<model::Settings>(inline_list).lists[0].texts[0].title, "Ned");

  const auto deep = Parse("lists = " + std::string(40, '[') + std::string(40, ']') + "\n");
  ASSERT_TRUE(std::holds_alternative<SettingsError>(deep));
  EXPECT_NE(std::get<SettingsError>(deep).what.find("nested"), std::string::npos)
      << std::get<SettingsError>(deep).what;
}

// Keys the parser would build a table for per dotted part, so deep that it would run out of
// stack, are refused before it sees them; what only looks like a key (in a string, a comment)
// and keys as deep as the settings go are left to it.
TEST(SettingsFile, KeysAndHeadersNestedTooDeepAreRefusedBeforeTheParserSeesThem) {
  const auto parts = [](std::size_t count) {
    std::string key = "a";
    for (std::size_t i = 1; i < count; ++i) key += ".a";
    return key;
  };
  const std::string too_deep =
      "a key nests deeper than 8 tables (its own parts and its table "
      "header's)";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"# a dotted key of 400,000 parts\n" + parts(400000) + " = 1\n",
       "line 2 column 1: " + too_deep},
      {"\n[" + parts(400000) + "]\n", "line 2 column 2: a table header nests deeper than 8 tables"},
      {"\n[[" + parts(9) + "]]\n", "line 2 column 3: a table header nests deeper than 8 tables"},
      {"\n[" + parts(8) + "]\n", "line 2 column 2: unknown key \"a\""},
      {"[lists.week]\n" + parts(7) + " = 1\n", "line 2 column 1: " + too_deep},
      {"x = 1\n" + parts(9) + " = 2\n", "line 2 column 1: " + too_deep},
      {"\xEF\xBB\xBF" + parts(9) + " = 1\n", "line 1 column 1: " + too_deep},
      {"\"x\" . 'y'.z.w.v.u.t.\"s\".r = 1\n", "line 1 column 1: " + too_deep},
      // In an inline table a key is as deep as the table's key and its own parts.
      {"lists = [{texts = {E = {a.b.c.d.e.f = 1}}}]\n", "line 1 column 25: " + too_deep},
      {"lists = [\n  1,\n  {a.b.c.d.e.f.g.h = 1},\n]\n", "line 3 column 4: " + too_deep},
      // No key at all: strings, comments and values that hold dots and brackets.
      {"[[lists]]\ncounter = \"time\"\nbulletin = \"a.b.c.d.e.f.g.h.i.j\"\ncolour = 1\n",
       "line 4 column 1: unknown key \"colour\""},
      {"# " + parts(20) + " = 1\n[" + parts(1) + "]\n", "line 2 column 2: unknown key \"a\""},
      {"x = \"\"\"\n[" + parts(20) + "]\n" + parts(20) + " = \"\n\"\"\"\"\ny = 1\n",
       "line 1 column 1: unknown key \"x\""},
      {"x = '''\n" + parts(20) + " = 1 ''\n'''''\n", "line 1 column 1: unknown key \"x\""},
      {"x = [\"]\", '[', \"\\\"]\", [[1.5, 2e3], ['a.b.c']], {}]\n",
       "line 1 column 1: unknown key \"x\""},
      {"x = 1979-05-27 07:32:00.999 # " + parts(20) + "\n", "line 1 column 1: unknown key \"x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    const auto parsed = Parse(c.text);
    ASSERT_TRUE(std::holds_alternative<SettingsError>(parsed));
    EXPECT_EQ(SettingsErrorPlace(std::get<SettingsError>(parsed)), c.message);
  }
  const auto deepest = Parse(
      "[history]\npath = \"h.db\"\n[[lists]]\ncounter = \"time\"\nbulletin = \"T\"\n"
      "[lists.week]\nbulletin = \"W\"\n[lists.week.texts.E]\ntitle = \"x\"\n"
      "[lists.month]\nbulletin = \"M\"\ntexts.E.since_heading = \"y\"\n");
  ASSERT_TRUE(std::holds_alternative<model::Settings>(deepest))
      << SettingsErrorPlace(std::get<SettingsError>(deepest));
}

// A settings file is small; anything longer than 1 MiB is refused where it passes the mark.
TEST(SettingsFile, AFileLongerThan1MiBIsRefusedWhereItPassesIt) {
  const std::string mib = "# " + std::string((1U << 20) - 3, 'x') + "\n";
  ASSERT_EQ(mib.size(), 1U << 20);
  EXPECT_TRUE(std::holds_alternative<model::Settings>(Parse(mib)));
  const auto longer = Parse(mib + "x");
  ASSERT_TRUE(std::holds_alternative<SettingsError>(longer));
  EXPECT_EQ(SettingsErrorPlace(std::get<SettingsError>(longer)),
            "line 2 column 1: the settings file is longer than 1 MiB");
}

// Control characters of the second set (U+0080 to U+009F, such as U+0085, the next line) are
// refused in every text like those below the blank.
TEST(SettingsFile, ControlCharactersOfEitherSetAreRefusedInEveryText) {
  const std::string list = "[[lists]]\ncounter = \"uploads\"\nbulletin = \"TOPUP\"\n";
  const std::string history = "[history]\npath = \"h.db\"\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {history + "[web]\nfolder = \"web\"\ntitle = \"A\\u0085B\"\n",
       "line 5 column 9: \"title\" holds a control character"},
      {history + "[web]\nfolder = \"web\"\ntitle = \"A\xC2\x9B"
                 "B\"\n",
       "line 5 column 9: \"title\" holds a control character"},
      {history + "[web]\nfolder = \"w\\u0080\"\n",
       "line 4 column 10: \"folder\" holds a control character"},
      {"[history]\npath = \"h\\u009F.db\"\n",
       "line 2 column 8: \"path\" holds a control character"},
      {list + "[lists.texts.E]\ntitle = \"A\\u0085\"\n",
       "line 5 column 9: \"title\" holds a control character"},
      {list + "[lists.texts.E]\ntotals_caption = \"\\u0090\"\n",
       "line 5 column 18: \"totals_caption\" holds a control character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = Parse(c.text);
    ASSERT_TRUE(std::holds_alternative<SettingsError>(parsed));
    EXPECT_EQ(SettingsErrorPlace(std::get<SettingsError>(parsed)), c.message);
  }
  // The letters beside them stay letters: U+00A0 and on, as code page 865 and a page have them.
  const auto letters = Parse(history + "[web]\nfolder = \"web\"\ntitle = \"\xC2\xA0\xC3\x85se\"\n");
  ASSERT_TRUE(std::holds_alternative<model::Settings>(letters));
  EXPECT_EQ(std::get<model::Settings>(letters).web->title, "\xC2\xA0\xC3\x85se");
}

// A DOS path as the web folder or the history's is mapped through its drive, as a bulletin's
// is: a drive without a mapping is refused where the settings name it.
TEST(SettingsFile, ADosPathOfTheHistoryOrTheWebNeedsItsDrivesMapping) {
  const auto mapped_c = [](std::string_view name) -> std::optional<std::string> {
    if (name.size() >= 2 && name[1] == ':' && (name[0] | 0x20) != 'c') return std::nullopt;
    return UpcasedKey(name);
  };
  const auto parse = [&](const std::string& text) {
    return ParseSettings(text, "velmoran.toml", "BULLET", mapped_c);
  };
  const auto mapped =
      parse("[history]\npath = 'C:\\BBS\\HISTORY.DB'\n[web]\nfolder = 'c:\\BBS\\WEB'\n");
  ASSERT_TRUE(std::holds_alternative<model::Settings>(mapped));
  EXPECT_EQ(std::get<model::Settings>(mapped).history->path, "C:\\BBS\\HISTORY.DB");
  EXPECT_EQ(std::get<model::Settings>(mapped).history->path_place.line, 2U);
  EXPECT_EQ(std::get<model::Settings>(mapped).history->path_place.column, 8U);
  EXPECT_EQ(std::get<model::Settings>(mapped).web->folder, "c:\\BBS\\WEB");
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"[history]\npath = 'D:\\BBS\\HISTORY.DB'\n",
       "line 2 column 8: \"path\" is on drive D:, which has no mapping: set VELMORAN_DRIVE_D"},
      {"[history]\npath = 'h.db'\n[web]\nfolder = 'e:\\WEB'\n",
       "line 4 column 10: \"folder\" is on drive E:, which has no mapping: set VELMORAN_DRIVE_E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse(c.text);
    ASSERT_TRUE(std::holds_alternative<SettingsError>(parsed));
    EXPECT_EQ(SettingsErrorPlace(std::get<SettingsError>(parsed)), c.message);
  }
}

// A letter such as "å" where the parser looks for a blank (a misspelt key, a value without its
// quotes, the first letter of a continued line) is a fault with its place, and the letters of
// the texts reach the bulletins as they were written.
TEST(SettingsFile, NationalLettersAnywhereAreReadOrRefusedCleanly) {
  const std::string list = "[[lists]]\ncounter = \"time\"\nbulletin = \"T\"\n";
  const auto continued = Parse(list + "[lists.texts.N]\ntitle = \"\"\"Tid \\\n  p\xC3\xA5\"\"\"\n");
  ASSERT_TRUE(std::holds_alternative<model::Settings>(continued));
  EXPECT_EQ(std::get<model::Settings>(continued).lists[0].texts[0].title, "Tid p\x86");
  const auto greek = Parse(list + "[lists.texts.E]\ntitle = \"\xCF\x80 \xCE\xA3 \xC3\x86\"\n");
  ASSERT_TRUE(std::holds_alternative<model::Settings>(greek));
  // π, Σ and Æ of code page 865.
  EXPECT_EQ(std::get<model::Settings>(greek).lists[0].texts[0].title, "\xE3 \xE4 \x92");

  const char* const refused[] = {"p\xC3\xA5koblet = 1\n", "title = \xC3\xA5se\n",
                                 "a = \"\"\"\\\n\xC2\xA7\xE3\x80\x81\xEF\xBB\x80\"\"\" x\n",
                                 "\xE3\x80\x81 = 1\n", "a = 1 \xEF\xAC\x86\n",
                                 // U+2C5E, U+2CFC and U+3057; U+FB26 and U+FEFE
                                 "\xE2\xB1\x9E = 1\n", "\xE2\xB3\xBC = 1\n", "\xE3\x81\x97 = 1\n",
                                 "a = 1 \xEF\xAC\xA6\n", "a = 1 \xEF\xBB\xBE\n"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    const auto parsed = Parse(text);
    ASSERT_TRUE(std::holds_alternative<SettingsError>(parsed));
    EXPECT_GE(std::get<SettingsError>(parsed).line, 1U);
  }
  // A private-use character of the range the parser is given instead stays one code page 865
  // lacks.
  const auto private_use = Parse(list + "[lists.texts.E]\ntitle = \"\xEE\x83\xA5\"\n");
  ASSERT_TRUE(std::holds_alternative<SettingsError>(private_use));
  EXPECT_EQ(std::get<SettingsError>(private_use).what,
            "\"title\" holds a character code page 865 does not have");
  // The fault's words show the letter as written.
  const auto misspelt = Parse("\"p\xC3\xA5\" = 1\n");
  ASSERT_TRUE(std::holds_alternative<SettingsError>(misspelt));
  EXPECT_EQ(std::get<SettingsError>(misspelt).what, "unknown key \"p\xC3\xA5\"");
}

}  // namespace
}  // namespace input
