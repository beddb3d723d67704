// SPDX-License-Identifier: MIT
#include "bulletin/figures_json.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "support/golden.h"

namespace bulletin {
namespace {

// The JSON text of a name at place 1 of the all-time table, as the file shows it.
std::string NameInJson(const std::string& cp865_name) {
  // The name goes in at place 1 with value 1, so that even an empty name gets a line: a place with
  // neither name nor value is left out of the table. The rest of the state stays at its defaults.
  RunFigures state;
  state.all_time_top[0] = {.name = std::string_view(cp865_name), .value = 1};
  const std::string json = RenderRunFiguresJson(state);
  const std::string before = "{\"place\": 1, \"name\": ";
  const std::size_t start = json.find(before);
  // This marker has no JSON quotes around it, so it can equal none of the expected strings and
  // shows up as a plain mismatch.
  if (start == std::string::npos) return "(no place 1)";
  // The search starts at the place's own line. A quote inside the name is written as \" and so
  // cannot end it early. If the ending is missing, the huge count in substr is clipped and the
  // whole rest of the file comes back, which fails the comparison.
  const std::size_t end = json.find(", \"value\": 1}", start);
  // The text before the name is 21 characters long, so the slice begins 21 after `start`. It keeps
  // the JSON quotes: an empty name gives two quote characters, not an empty string.
  return json.substr(start + before.size(), end - start - before.size());
}

// A second opinion on the code page, taken from the system's iconv rather than from a table of our
// own. It is called with one byte at a time.
std::string IconvCp865ToUtf8(const std::string& bytes) {
  // iconv_open takes the target encoding first and the source second.
  iconv_t cd = iconv_open("UTF-8", "CP865");
  // iconv_open reports failure with -1 cast to its handle type, not with null. The marker text
  // makes the comparison fail, so a system without CP865 does not pass unnoticed.
  if (cd == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) return "(no CP865 in iconv)";
  std::string in = bytes;
  // Room for 16 bytes is ample for one character, which takes at most 4 in UTF-8. A longer input
  // would need a larger buffer.
  std::string out(16, '\0');
  char* in_ptr = in.data();
  char* out_ptr = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  // iconv moves both pointers on and counts both sizes down. For the byte 0x9B, ø, it writes two
  // bytes, so `out_left` goes from 16 to 14.
  iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  // What is left over is cut off, so that no zero bytes trail the text: 16 - 14 keeps 2 bytes for
  // ø.
  out.resize(out.size() - out_left);
  return out;
}

TEST(RunFiguresJsonTest, EveryHighByteBecomesTheUtf8ThatIconvMakesOfCodePage865) {
  // The counter is an int because an unsigned char could never exceed 0xFF and the loop would not
  // end. The 128 bytes from 0x80 up need no JSON escape, so the expected text is just iconv's
  // UTF-8 between quotes.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    const std::string name(1, static_cast<char>(byte));
    EXPECT_EQ(NameInJson(name), "\"" + IconvCp865ToUtf8(name) + "\"");
  }
}

TEST(RunFiguresJsonTest, NamesAreEscapedControlBytesIncluded) {
  struct Case {
    // A std::string rather than a char pointer, because one name holds a zero byte: "a\0b" is
    // built with its length 3, and a pointer would end it after the "a".
    std::string cp865;
    // The expected text includes the surrounding quotes, as NameInJson returns them.
    std::string json;
  } const cases[] = {
      {"Ann Lee", "\"Ann Lee\""},
      {"Bj\x9Brn \x8F"
       "s",
       "\"Bjørn Ås\""},
      {"\x9D\x9B\xAF", "\"Øø¤\""},  // the three bytes where 865 differs from 437
      {"Say \"hi\"", "\"Say \\\"hi\\\"\""},
      {"C:\\BBS", "\"C:\\\\BBS\""},
      {"/slash", "\"/slash\""},
      {std::string("a\0b", 3), "\"a\\u0000b\""},
      {"\x01\x09\x0A\x0D\x1B\x1F", "\"\\u0001\\u0009\\u000a\\u000d\\u001b\\u001f\""},
      {"del\x7F", "\"del\\u007f\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(NameInJson(c.cp865), c.json);
  }
}

TEST(RunFiguresJsonTest, EmptyPlacesAreLeftOutAndFiguresSinceTheResetWrap) {
  RunFigures state;
  state.stamp.today_text = "05/01/00";
  // The expected run_time joins this date and `now_text` with a "T". The text above it has the day
  // first, so 05/01/00 is 5 January.
  state.stamp.today = dates::CalendarDate{.year = 2000, .month = 1, .day = 5};
  state.stamp.now_text = "04:15:00";
  state.stamp.reset_date_text = "29/02/96";
  state.stamp.reset_date = dates::CalendarDate{.year = 1996, .month = 2, .day = 29};
  state.sysop_mode = model::SysOpMode::TotalsOnly;
  state.period_top[0] = {.name = "", .value = 7};  // an empty name with a value is a user
  // INT32_MIN - 1 does not fit in 32 bits; the since_reset figure is expected to wrap round to
  // 2147483647, while the totals show both operands unchanged.
  state.totals.ranked_count = INT32_MIN;
  state.totals.ranked_count_at_reset = 1;
  // A negative figure is passed on as it is: -5 less the default 0 at the reset is -5 in both
  // sections.
  state.totals.online_minutes = -5;
  // The expected text uses the same macro, so a new version number does not break this test.
  state.program = "velmoran " VELMORAN_VERSION;
  const std::string json = RenderRunFiguresJson(state);
  // The whole file is compared, so key order, indentation and the last newline are all fixed here.
  // With neither lists nor a history set, no schema_version line appears.
  EXPECT_EQ(json,
            "{\n"
            "  \"program\": \"velmoran " VELMORAN_VERSION
            "\",\n"
            "  \"run_time\": \"2000-01-05T04:15:00\",\n"
            "  \"reset_date\": \"1996-02-29\",\n"
            "  \"sysop_option\": \"X\",\n"
            "  \"all_time_top\": [],\n"
            "  \"since_reset_top\": [\n"
            "    {\"place\": 1, \"name\": \"\", \"value\": 7}\n"
            "  ],\n"
            "  \"totals\": {\n"
            "    \"CounterA\": 0,\n"
            "    \"CounterAAtReset\": 0,\n"
            "    \"RankedCount\": -2147483648,\n"
            "    \"RankedCountAtReset\": 1,\n"
            "    \"OnlineMinutes\": -5,\n"
            "    \"OnlineMinutesAtReset\": 0,\n"
            "    \"CounterC\": 0,\n"
            "    \"CounterCAtReset\": 0,\n"
            "    \"CounterB\": 0,\n"
            "    \"CounterBAtReset\": 0\n"
            "  },\n"
            "  \"since_reset\": {\n"
            "    \"RankedCount\": 2147483647,\n"
            "    \"CounterA\": 0,\n"
            "    \"CounterC\": 0,\n"
            "    \"CounterB\": 0,\n"
            "    \"OnlineMinutes\": -5\n"
            "  }\n"
            "}\n");
}

// The dates come with their full years from the stamp, in any century; the stamp's texts, with
// their two digits, are not read.
TEST(RunFiguresJsonTest, TheSysOpOptionLetterAndTheFullYearsOfTheDates) {
  struct Case {
    model::SysOpMode mode;
    // One date serves as both the run's day and the reset date; without it both keys must be null.
    std::optional<dates::CalendarDate> date;
    const char* letter_line;
    // The fragment stops at the "T" because the test sets no time text. Without a date the whole
    // value is null, with no time left standing alone.
    const char* run_time_line;
    const char* reset_date_line;
  } const cases[] = {
      {model::SysOpMode::Include, dates::CalendarDate{2026, 12, 21}, "\"sysop_option\": \"S\"",
       "\"run_time\": \"2026-12-21T", "\"reset_date\": \"2026-12-21\""},
      {model::SysOpMode::None, dates::CalendarDate{1978, 12, 31}, "\"sysop_option\": \"N\"",
       "\"run_time\": \"1978-12-31T", "\"reset_date\": \"1978-12-31\""},
      {model::SysOpMode::TotalsOnly, dates::CalendarDate{2077, 1, 1}, "\"sysop_option\": \"X\"",
       "\"run_time\": \"2077-01-01T", "\"reset_date\": \"2077-01-01\""},
      {model::SysOpMode::Include, dates::CalendarDate{1970, 1, 1}, "\"sysop_option\": \"S\"",
       "\"run_time\": \"1970-01-01T", "\"reset_date\": \"1970-01-01\""},
      {model::SysOpMode::Include, dates::CalendarDate{2100, 3, 1}, "\"sysop_option\": \"S\"",
       "\"run_time\": \"2100-03-01T", "\"reset_date\": \"2100-03-01\""},
      // A blank date is no date at all.
      {model::SysOpMode::Include, std::nullopt, "\"sysop_option\": \"S\"", "\"run_time\": null,",
       "\"reset_date\": null,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run_time_line);
    RunFigures state;
    state.sysop_mode = c.mode;
    state.stamp.today_text = "01/01/80";  // two digits that say nothing of the century
    state.stamp.reset_date_text = "01/01/80";
    state.stamp.today = c.date;
    state.stamp.reset_date = c.date;
    const std::string json = RenderRunFiguresJson(state);
    EXPECT_NE(json.find(c.letter_line), std::string::npos) << json;
    EXPECT_NE(json.find(c.run_time_line), std::string::npos) << json;
    EXPECT_NE(json.find(c.reset_date_line), std::string::npos) << json;
  }
}

// Builds a table from its first places: the first entry lands at index 0, which is place 1. The
// places not given keep their default values and count as empty.
model::TopTable Places(std::initializer_list<model::TopPlace> places) {
  model::TopTable table{};
  std::size_t i = 0;
  for (const model::TopPlace& place : places) table.at(i++) = place;
  return table;
}

// Entry i belongs to place i of the table it is passed with, so the moves must be listed in the
// same order as the places.
model::TableMovement Moves(std::initializer_list<model::Movement> moves) {
  model::TableMovement movement{};
  std::size_t i = 0;
  for (const model::Movement& move : moves) movement.at(i++) = move;
  return movement;
}

model::RunTable Table(std::string list, model::Counter counter, model::TableKind kind,
                      model::TopTable places, model::TableMovement movement = {}) {
  return {.list = std::move(list),
          .counter = counter,
          .kind = kind,
          .places = places,
          .movement = movement};
}

using Kind = model::Movement::Kind;

// A board with one list, uploads, three weeks into its history: tonight's tables moved, this
// week and month so far, last week closed, and last month's top three in the hall of fame.
// The settings name the list "TopUp"; the history knows it upper-cased.
TEST(RunFiguresJsonTest, WithAHistoryEveryTableMovesAndThePeriodsAndTheHallOfFameFollow) {
  using model::Counter;
  using model::TableKind;
  RunFigures state;
  state.program = "velmoran 2.01";
  state.stamp.today = dates::CalendarDate{2026, 12, 23};
  state.stamp.now_text = "23:59:07";
  state.stamp.reset_date = dates::CalendarDate{1996, 3, 1};
  state.sysop_mode = model::SysOpMode::Include;
  // The names are CP865 bytes, as in the tables themselves; \x9B is ø. The values add up to the
  // totals below: 2211 + 1402 = 3613 all-time, and 161 + 150 = 311 since the reset, which is 3613
  // - 3302.
  state.all_time_top = Places({{"Bj\x9Brn Haugen", 2211}, {"Trollmannen", 1402}});
  state.period_top = Places({{"Trollmannen", 161}, {"Bj\x9Brn Haugen", 150}});
  state.totals = {.counter_a = 900,
                  .counter_a_at_reset = 800,
                  .ranked_count = 3613,
                  .ranked_count_at_reset = 3302,
                  .online_minutes = 40000,
                  .online_minutes_at_reset = 39000,
                  .counter_c = 500,
                  .counter_c_at_reset = 450,
                  .counter_b = 70,
                  .counter_b_at_reset = 60};
  state.with_lists = true;
  // `key` is what ties the list to the history: its tables and the hall of fame below say "TOPUP",
  // not "TopUp".
  state.lists.push_back({.counter = Counter::kUploads,
                         .bulletin = "TopUp",
                         .key = "TOPUP",
                         .all_time_top = Places({{"\x8F"
                                                  "se Br\x86ten",
                                                  40},
                                                 {"Lise Dahl", 30}}),
                         .period_top = Places({{"Lise Dahl", 8}})});
  // The board's own two tables stand in the history under this key.
  state.own_key = "BULLET";

  // The state gets only a pointer to this view, so the view must live until the last rendering
  // that uses it.
  model::HistoryView history;
  history.time = {2026, 12, 23, 23, 59, 7};
  history.tables = {
      Table("BULLET", Counter::kCalls, TableKind::kAllTime, state.all_time_top,
            Moves({{Kind::kSame, 0}, {Kind::kSame, 0}})),
      Table("BULLET", Counter::kCalls, TableKind::kSinceReset, state.period_top,
            Moves({{Kind::kUp, 1}, {Kind::kDown, 1}})),
      Table("TOPUP", Counter::kUploads, TableKind::kAllTime, state.lists[0].all_time_top,
            Moves({{Kind::kSame, 0}, {Kind::kNew, 0}})),
      // The list's since-reset table the history did not keep: it has not moved.
  };
  // A week is identified by the date of its Monday and a month by year and month. The first run
  // can fall some minutes after midnight, so the id is not a run's time.
  const model::PeriodSpan this_week{.kind = model::PeriodKind::kWeek,
                                    .id = "2026-12-21",
                                    .first_run = {2026, 12, 21, 0, 4, 12},
                                    .last_run = {2026, 12, 23, 23, 59, 7}};
  const model::PeriodSpan this_month{.kind = model::PeriodKind::kMonth,
                                     .id = "2026-12",
                                     .first_run = {2026, 12, 1, 0, 3, 0},
                                     .last_run = {2026, 12, 23, 23, 59, 7}};
  const model::PeriodSpan last_week{.kind = model::PeriodKind::kWeek,
                                    .id = "2026-12-14",
                                    .first_run = {2026, 12, 14, 0, 5, 0},
                                    .last_run = {2026, 12, 20, 23, 58, 30}};
  // Growth is a plain amount: the at-reset fields are left out and stay zero.
  const model::Totals week_growth{
      .counter_a = 21, .ranked_count = 40, .online_minutes = 300, .counter_c = 9, .counter_b = 3};
  // The month has growth but no tables, so the snapshot also covers an open period with an empty
  // table list.
  history.open = {
      {.span = this_week,
       .growth = week_growth,
       .tables = {Table("BULLET", Counter::kCalls, TableKind::kWeek, Places({{"Trollmannen", 12}}),
                        Moves({{Kind::kNew, 0}})),
                  Table("TOPUP", Counter::kUploads, TableKind::kWeek, Places({{"Lise Dahl", 2}}),
                        Moves({{Kind::kSame, 0}}))}},
      {.span = this_month, .growth = model::Totals{.ranked_count = 120}, .tables = {}},
  };
  // Only a week stands here, though the hall of fame below has a month: the two are filled
  // independently.
  history.last_closed = {
      {.span = last_week,
       .growth = model::Totals{.counter_a = 55,
                               .ranked_count = 98,
                               .online_minutes = 610,
                               .counter_c = 20,
                               .counter_b = 6},
       .tables = {Table("TOPUP", Counter::kUploads, TableKind::kWeek,
                        Places({{"\x8F"
                                 "se Br\x86ten",
                                 4},
                                {"Lise Dahl", 3}}),
                        Moves({{Kind::kUp, 1}, {Kind::kDown, 1}}))}},
  };
  history.fame = {
      {.kind = model::PeriodKind::kMonth,
       .period = "2026-11",
       .list = "TOPUP",
       .counter = Counter::kUploads,
       .place = 1,
       .name = "\x8F"
               "se Br\x86ten",
       .value = 14},
      {.kind = model::PeriodKind::kMonth,
       .period = "2026-11",
       .list = "TOPUP",
       .counter = Counter::kUploads,
       .place = 2,
       .name = "Lise Dahl",
       .value = 9},
  };
  state.history = &history;
  EXPECT_TRUE(support::MatchesSnapshot("figures_with_history.json", RenderRunFiguresJson(state)));

  // Without the history the same figures are version 2's, without a movement.
  state.history = nullptr;
  // The lists are still switched on, so what falls away here is due to the missing history alone.
  const std::string without = RenderRunFiguresJson(state);
  EXPECT_NE(without.find("\"schema_version\": 2,"), std::string::npos);
  EXPECT_EQ(without.find("movement"), std::string::npos);
  EXPECT_EQ(without.find("periods"), std::string::npos);
}

}  // namespace
}  // namespace bulletin
