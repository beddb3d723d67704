// SPDX-License-Identifier: MIT
// A list's period bulletin: which table and which growth stand in each half, whose texts win,
// and the week bulletin of a small history in both skins.
#include "bulletin/period_bulletin.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

#include "bulletin/top_ten_bulletin.h"
#include "bulletin_fixture.h"
#include "support/golden.h"

namespace bulletin_test {
namespace {

// Counter and kind are the same for each table made here, so only the list's name can tell two of
// them apart.
model::RunTable WeekTable(std::string list, model::TopTable places) {
  return {.list = std::move(list),
          .counter = model::Counter::kUploads,
          .kind = model::TableKind::kWeek,
          .places = places,
          .movement = {}};
}

// The order is that of the language file's ten lines, and the tests index by it: 0 is the title, 1
// the heading before the date, 3 the value heading, 4 the totals caption and 5 the messages line.
model::LanguageTexts English() {
  return {"Velmoran BBS - all-time top ten",
          "Top ten since",
          "Name",
          "Calls",
          "All callers",
          "Messages written",
          "Time on line",
          "Files downloaded",
          "Files uploaded",
          "Made"};
}

// The uploads list with its own English texts, and its week bulletin's.
model::TopList UploadsList() {
  // A text left as nullopt falls through to the next source. The list gives no since heading, but
  // its week bulletin does.
  model::ListTexts list_texts{.letter = "E",
                              .title = "Velmoran BBS - top ten uploaders",
                              .value_heading = "Uploads",
                              .totals_caption = "All uploads",
                              .since_heading = std::nullopt};
  // The week gives no value heading, so the list's "Uploads" must show. The letter has to match
  // the "E" that WeekBulletin asks for.
  model::ListTexts week_texts{.letter = "E",
                              .title = "Velmoran BBS - last week's uploads",
                              .value_heading = std::nullopt,
                              .totals_caption = "Uploads in the week",
                              .since_heading = "This week from"};
  return {
      .counter = model::Counter::kUploads,
      .bulletin = "TopUp",
      .key = "TOPUP",
      .texts = {list_texts},
      .periods = {{.kind = model::PeriodKind::kWeek, .bulletin = "TOPUPW", .texts = {week_texts}}}};
}

// The arguments are in a different order from the fields: calls go to `ranked_count`, messages to
// `counter_a`, downloads to `counter_c` and uploads to `counter_b`. The at-reset halves are zero
// because a growth is already a difference.
model::Totals Growth(std::int32_t calls, std::int32_t messages, std::int32_t downloads,
                     std::int32_t uploads, std::int32_t minutes) {
  return {.counter_a = messages,
          .counter_a_at_reset = 0,
          .ranked_count = calls,
          .ranked_count_at_reset = 0,
          .online_minutes = minutes,
          .online_minutes_at_reset = 0,
          .counter_c = downloads,
          .counter_c_at_reset = 0,
          .counter_b = uploads,
          .counter_b_at_reset = 0};
}

// Tonight is Wednesday 23 December 2026; the week began with Monday's run, and last week is
// closed. Another list's table stands first, so the list is found by its name.
model::HistoryView WeekHistory() {
  model::HistoryView history;
  history.time = {2026, 12, 23, 23, 59, 7};
  // The 6003 minutes are 100 hours and 3 minutes, which the test looks for in the left half. The
  // 999 of the first table must not appear anywhere.
  model::PeriodStandings last{.span = {.kind = model::PeriodKind::kWeek,
                                       .id = "2026-12-14",
                                       .first_run = {2026, 12, 14, 0, 5, 0},
                                       .last_run = {2026, 12, 20, 23, 59, 0}},
                              .growth = Growth(612, 480, 150, 38, 6003),
                              .tables = {WeekTable("TOPMSG", MakeTable({{"Nobody Here", 999}})),
                                         WeekTable("TOPUP", MakeTable({{"Bj\x9Brn Haugen", 12},
                                                                       {"\x8F"
                                                                        "se Br\x86ten",
                                                                        9},
                                                                       {"Trollmannen", 7},
                                                                       {"Ola Aasen", 5},
                                                                       {"Anne Berg", 3},
                                                                       {"Per Lund", 2}}))}};
  // The first run's day, 21 December, becomes the date after the since heading. The 1999 minutes
  // are 33 hours and 19 minutes.
  model::PeriodStandings open{
      .span = {.kind = model::PeriodKind::kWeek,
               .id = "2026-12-21",
               .first_run = {2026, 12, 21, 0, 4, 12},
               .last_run = {2026, 12, 23, 23, 59, 7}},
      .growth = Growth(201, 133, 47, 11, 1999),
      .tables = {WeekTable(
          "TOPUP", MakeTable({{"Trollmannen", 6}, {"Bj\x9Brn Haugen", 4}, {"Lise Dahl", 1}}))}};
  history.last_closed.push_back(last);
  history.open.push_back(open);
  return history;
}

// The run's own stamp. The reset date and the two time texts differ from those of the weeks, so a
// period bulletin that failed to replace them would be noticed; the day of the run is kept.
bulletin::ReportStamp RunStamp() {
  bulletin::ReportStamp stamp;
  stamp.reset_date_text = "01/03/96";
  stamp.total_time_text = "6593 t 57 min";
  stamp.period_time_text = "496 t 9 min";
  stamp.today_text = "23/12/26";
  stamp.now_text = "23:59:07";
  return stamp;
}

bulletin::PeriodBulletinFigures WeekBulletin(const model::HistoryView& history) {
  // The list is a named local because the period passed along with it is an element of that same
  // list.
  const model::TopList list = UploadsList();
  return bulletin::MakePeriodBulletin(English(), "E", RunStamp(), list, list.periods[0], history);
}

TEST(PeriodBulletin, LastPeriodStandsLeftAndThisPeriodRightWithTheirGrowth) {
  // The history is a temporary and the list is local to WeekBulletin, so both are gone when the
  // checks read `f`; the figures must not depend on them.
  const bulletin::PeriodBulletinFigures f = WeekBulletin(WeekHistory());
  EXPECT_EQ(f.last_top[0].name.view(), "Bj\x9Brn Haugen");
  EXPECT_EQ(f.this_top[0].name.view(), "Trollmannen");
  EXPECT_EQ(f.stamp.reset_date_text.view(), "21/12/26");
  EXPECT_EQ(f.stamp.total_time_text.view(), "100 t 3 min");
  EXPECT_EQ(f.stamp.period_time_text.view(), "33 t 19 min");
  EXPECT_EQ(f.stamp.today_text.view(), "23/12/26");
  EXPECT_EQ(f.counter, model::Counter::kUploads);
  // The period's texts over the list's over the language file's.
  EXPECT_EQ(f.texts[0].view(), "Velmoran BBS - last week's uploads");
  EXPECT_EQ(f.texts[1].view(), "This week from");
  // This one comes from the list, as the week has no value heading; index 5 below is overridden by
  // neither and stays the language file's.
  EXPECT_EQ(f.texts[3].view(), "Uploads");
  EXPECT_EQ(f.texts[4].view(), "Uploads in the week");
  EXPECT_EQ(f.texts[5].view(), "Messages written");
}

// Whatever the two growths, the bulletin's subtraction gives this period's back.
TEST(PeriodBulletin, PeriodTotalsGiveBothGrowthsEvenWhereTheyWrap) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // The value holds last period's growth and the at-reset half their wrapped difference. For 38
  // and 11 that is 27, and 38 - 27 gives 11 back. For kMax and kMin it wraps to -1, and kMax -
  // (-1) wraps to kMin.
  const std::int32_t values[][2] = {{0, 0}, {38, 11}, {kMax, kMin}, {kMin, kMax}, {-5, 7}};
  for (const auto& pair : values) {
    SCOPED_TRACE(std::to_string(pair[0]) + " " + std::to_string(pair[1]));
    const model::Totals t =
        bulletin::PeriodTotals(Growth(pair[0], pair[0], pair[0], pair[0], pair[0]),
                               Growth(pair[1], pair[1], pair[1], pair[1], pair[1]));
    for (const model::Counter counter :
         {model::Counter::kCalls, model::Counter::kMessages, model::Counter::kUploads,
          model::Counter::kDownloads, model::Counter::kTimeOnLine}) {
      // FieldsOf yields member pointers for the counter's two halves, so one loop checks all five
      // counters and a mix-up of fields within one counter shows.
      const model::CounterFields fields = model::FieldsOf(counter);
      EXPECT_EQ(t.*fields.value, pair[0]);
      // A plain minus would overflow a signed integer in the extreme pairs, which is undefined
      // behaviour in C++.
      EXPECT_EQ(model::WrappingSub(t.*fields.value, t.*fields.at_reset), pair[1]);
    }
  }
}

TEST(PeriodBulletin, AWeekBulletinInBothSkins) {
  // The temporary figures live to the end of this statement, so they outlast the rendering that
  // reads their content.
  const bulletin::TopTenBulletins b =
      bulletin::RenderTopTenBulletins(WeekBulletin(WeekHistory()).content());
  EXPECT_TRUE(support::MatchesSnapshot("period_week_TOPUPW.E.txt", b.ascii));
  EXPECT_TRUE(support::MatchesSnapshot("period_week_TOPUPW.GRE.ans", b.ansi));
}

// The first week of a history: no week has closed, so the left half is empty and grew nothing.
TEST(PeriodBulletin, BeforeAnyPeriodHasClosedTheLeftHalfIsEmpty) {
  // Only the closed week is removed; the open one stays, so the snapshot still has a filled right
  // half.
  model::HistoryView history = WeekHistory();
  history.last_closed.clear();
  const bulletin::PeriodBulletinFigures f = WeekBulletin(history);
  // Every place must be blank in both name and value, since a value without a name would still
  // count as a user.
  for (const model::TopPlace& place : f.last_top) {
    EXPECT_TRUE(place.name.empty());
    EXPECT_EQ(place.value, 0);
  }
  // With no closed week the growth counts as zero minutes, and the run's own total time must not
  // show through in its place.
  EXPECT_EQ(f.stamp.total_time_text.view(), "0 t 0 min");
  const bulletin::TopTenBulletins b = bulletin::RenderTopTenBulletins(f.content());
  EXPECT_TRUE(support::MatchesSnapshot("period_first_week_TOPUPW.E.txt", b.ascii));
}

}  // namespace
}  // namespace bulletin_test
