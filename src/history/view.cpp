// SPDX-License-Identifier: MIT
// Tonight's users handed to the night, and tonight's view: the tables with their movement, the
// open and closed periods, the hall of fame, the nights and the month's race.
#include <algorithm>
#include <map>
#include <system_error>

#include "history/internal/sqlite_history.h"
#include "history/internal/text.h"
#include "history/periods.h"
#include "ranking/user_tally.h"

namespace history::internal {

namespace {

// The nights shown, tonight's included: with 90 earlier ones, tonight makes 91 and View drops the
// first.
constexpr std::size_t kNights = 90;
constexpr std::size_t kRacePlaces = 5;
constexpr std::size_t kFamePlaces = 3;
// The month's index in the arrays held per period kind and in view.open, which ViewOpenPeriods
// fills in the order of kPeriodKinds. ViewRace and ViewClosedPeriods rely on that order.
constexpr std::size_t kMonth = 1;

// Growth is indexed by the counter's enum value, Totals by named fields; FieldsOf gives the
// pointer to member that joins the two. A counter left out of the list below would keep its
// initial value in the totals.
model::Totals TotalsOf(const Growth& growth) {
  model::Totals totals;
  for (const model::Counter counter :
       {model::Counter::kCalls, model::Counter::kMessages, model::Counter::kUploads,
        model::Counter::kDownloads, model::Counter::kTimeOnLine}) {
    totals.*model::FieldsOf(counter).value = growth[static_cast<std::size_t>(counter)];
  }
  return totals;
}

}  // namespace

// The first user of the night creates night_, and with it the worker where a thread can be had.
// Later calls find night_ set, so a failed start of the thread is not tried again and worker_
// stays null for the rest of the scan.
void SqliteHistory::Take(const ScannedUser& user) {
  if (!night_) {
    night_ = std::make_unique<NightUsers>(store_, BaseOfNight(), lists_, exclusions_);
    try {
      worker_ = std::make_unique<NightWorker>(*night_);
    } catch (const std::system_error&) {
      // No thread to be had: the scan takes each user itself.
    }
  }
  if (worker_) {
    worker_->Take(user);
  } else {
    night_->Take(user);
  }
}

void SqliteHistory::StartOver() {
  // The worker goes first because it was built on a reference to *night_. The next Take builds
  // both again.
  worker_.reset();
  night_.reset();
}

// Identities for the places of a table, index for index. An empty place keeps 0, which ViewRace
// reads as no identity known. Needs night_, which View makes sure of.
PlaceUsers SqliteHistory::UsersOf(const model::TopTable& table) const {
  PlaceUsers users{};
  for (std::size_t place = 0; place < model::kTopPlaces; ++place) {
    if (model::HoldsUser(table[place])) users[place] = night_->IdOf(table[place].record);
  }
  return users;
}

// Entry 0 of lists_ stands for the tables held directly in the standings; the others are shifted
// by one, so lists_[3] reads standings.lists[2]. The standings must therefore hold their lists in
// the order of lists_.
void SqliteHistory::ViewTonightsTables(const Tonight& tonight, model::HistoryView& view) const {
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    const model::TopTable& all_time =
        i == 0 ? tonight.standings.all_time_top : tonight.standings.lists[i - 1].all_time_top;
    const model::TopTable& since_reset =
        i == 0 ? tonight.standings.period_top : tonight.standings.lists[i - 1].period_top;
    for (const auto& [kind, table] : {std::pair{model::TableKind::kAllTime, &all_time},
                                      std::pair{model::TableKind::kSinceReset, &since_reset}}) {
      const PlaceUsers users = UsersOf(*table);
      // The key takes in the counter as well as the list and kind, so a table is compared only
      // with one that ranked the same counter. With no such table before, the movement stays at
      // its default.
      const auto before = previous_.find({lists_[i].list, lists_[i].counter, kind});
      view.tables.push_back({.list = lists_[i].list,
                             .counter = lists_[i].counter,
                             .kind = kind,
                             .places = *table,
                             .movement = before == previous_.end()
                                             ? model::TableMovement{}
                                             : MovementOf(*table, users, &before->second.places,
                                                          &before->second.users),
                             .users = users});
    }
  }
}

// A period that goes on takes its growth and places from night_, which must be finished by then.
// One that opens tonight starts and ends at tonight's time, with no growth and empty places, yet
// still gets a table for each list.
void SqliteHistory::ViewOpenPeriods(model::HistoryView& view) const {
  for (std::size_t k = 0; k < kKinds; ++k) {
    const model::PeriodKind kind = model::kPeriodKinds[k];
    model::PeriodStandings standings;
    standings.span = {.kind = kind,
                      .id = tonight_periods_[k],
                      .first_run = continuing_[k] ? first_times_[k] : now_.local,
                      .last_run = now_.local};
    if (continuing_[k]) standings.growth = TotalsOf(night_->growth()[k]);
    for (std::size_t i = 0; i < lists_.size(); ++i) {
      const model::TableKind table_kind = TableKindOf(kind);
      model::RunTable table{.list = lists_[i].list,
                            .counter = lists_[i].counter,
                            .kind = table_kind,
                            .places = {},
                            .movement = {},
                            .users = {}};
      if (continuing_[k]) {
        table.places = night_->tables()[k].tables()[i];
        table.users = UsersOf(table.places);
        const auto before = previous_.find({lists_[i].list, lists_[i].counter, table_kind});
        if (before != previous_.end()) {
          table.movement =
              MovementOf(table.places, table.users, &before->second.places, &before->second.users);
        }
      }
      standings.tables.push_back(std::move(table));
    }
    view.open.push_back(std::move(standings));
  }
}

// A closed period's tables: tonight's lists that it had, in tonight's order.
namespace {
model::PeriodStandings StandingsOf(const ClosedPeriod& closed, const std::vector<ListKey>& lists) {
  model::PeriodStandings standings{.span = closed.span, .growth = closed.growth, .tables = {}};
  const model::TableKind kind = TableKindOf(closed.span.kind);
  for (const ListKey& list : lists) {
    const auto found = closed.tables.find({list.list, list.counter, kind});
    if (found == closed.tables.end()) continue;
    standings.tables.push_back({.list = list.list,
                                .counter = list.counter,
                                .kind = kind,
                                .places = found->second.places,
                                .movement = {},
                                .users = found->second.users});
  }
  return standings;
}
}  // namespace

void SqliteHistory::ViewClosedPeriods(model::HistoryView& view) const {
  for (std::size_t k = 0; k < kKinds; ++k) {
    // The front of closed_[k] is taken as the last closed period of its kind; a kind with none
    // closed adds no entry, so last_closed can't be indexed by kind.
    if (!closed_[k].empty()) view.last_closed.push_back(StandingsOf(closed_[k].front(), lists_));
  }
  // Only the kinds at index 0 and kMonth are listed in full; a closed period of another kind shows
  // in last_closed alone.
  for (const std::size_t k : {std::size_t{0}, kMonth}) {
    for (const ClosedPeriod& closed : closed_[k])
      view.closed.push_back(StandingsOf(closed, lists_));
  }
  // Latest end first. The sort is stable, so of two periods ending at the same time the one of
  // index 0 stays ahead of the month, as they were added.
  std::stable_sort(view.closed.begin(), view.closed.end(),
                   [](const model::PeriodStandings& a, const model::PeriodStandings& b) {
                     return a.span.last_run > b.span.last_run;
                   });
}

// Reads view.last_closed, so ViewClosedPeriods must have run. To the fame already held it adds the
// top places of the periods flagged in closing_, weeks excepted.
void SqliteHistory::ViewFame(model::HistoryView& view) const {
  view.fame = fame_;
  for (const model::PeriodStandings& closed : view.last_closed) {
    const auto k = static_cast<std::size_t>(closed.span.kind);
    if (closed.span.kind == model::PeriodKind::kWeek || !closing_[k]) continue;
    for (const model::RunTable& table : closed.tables) {
      // Stops at the first empty place: a table with two users gives two entries, places 1 and 2.
      for (std::size_t place = 0; place < kFamePlaces && model::HoldsUser(table.places[place]);
           ++place) {
        view.fame.push_back({.kind = closed.span.kind,
                             .period = closed.span.id,
                             .list = table.list,
                             .counter = table.counter,
                             .place = static_cast<std::uint8_t>(place + 1),
                             .name = table.places[place].name,
                             .value = table.places[place].value,
                             .user = table.users[place]});
      }
    }
  }
}

// This month's top five of the race list, night by night, each followed by who he is.
void SqliteHistory::ViewRace(std::string_view race_list, model::HistoryView& view) {
  const model::PeriodStandings& month = view.open[kMonth];
  const auto race = std::find_if(month.tables.begin(), month.tables.end(),
                                 [&](const model::RunTable& t) { return t.list == race_list; });
  if (race == month.tables.end()) return;
  std::vector<std::int64_t> racers;
  for (std::size_t place = 0; place < kRacePlaces && model::HoldsUser(race->places[place]);
       ++place) {
    model::RaceLine line{.name = race->places[place].name, .values = {}};
    // One value for each night of the month, tonight last. With three earlier runs there are four:
    // values[0] to values[2] come from the store below, values[3] from tonight's table. View must
    // have filled month_nights before, or back() would have no element.
    line.values.resize(view.month_nights.size());
    line.values.back() = race->places[place].value;
    view.month_race.push_back(std::move(line));
    racers.push_back(race->users[place]);
  }
  // Without earlier runs front() and back() below would have nothing to refer to, and tonight's
  // values are already in.
  if (month_runs_.empty() || view.month_race.empty()) return;
  std::map<std::uint32_t, std::size_t> night_of;
  // From run id to index in values. The query asks for a range of ids, so a run within it that
  // isn't one of the month's is passed over by this map.
  for (std::size_t n = 0; n < month_runs_.size(); ++n) night_of[month_runs_[n].first] = n;
  // A night's place is one racer's: where it tells no identity (recorded by an older version),
  // it is the first racer of its name not yet given that night's place, in the order of places.
  std::vector<std::size_t> given(racers.size(), month_runs_.size());
  store_.ForEachRow(
      // By the month's runs' ids, so that only this month's places are read.
      "SELECT run, user, name, value FROM tables WHERE run BETWEEN ? AND ? AND kind = 'month' "
      "AND list = ? AND counter = ? ORDER BY run, place",
      [&](Statement& s) {
        s.Bind(1, std::int64_t{month_runs_.front().first});
        s.Bind(2, std::int64_t{month_runs_.back().first});
        s.Bind(3, Utf8(race_list)).Bind(4, model::CounterName(race->counter));
      },
      [&](const Statement& s) {
        const auto night = night_of.find(static_cast<std::uint32_t>(s.Int(0)));
        if (night == night_of.end()) return;
        const std::int64_t user = s.Int(1);
        // Stored names are UTF-8, while those of the race are in code page 865, so the name is
        // converted before it is compared.
        const model::TopName name(Cp865(s.Text(2)));
        for (std::size_t l = 0; l < racers.size(); ++l) {
          // Identities decide when both sides have one: user 7 is not racer 9, even under the same
          // name. If either is 0, the name decides.
          const bool same =
              user != 0 && racers[l] != 0 ? user == racers[l] : name == view.month_race[l].name;
          // Two racers of one name without identities thus share a night's two rows: the first row
          // goes to the first racer, the second to the next. The initial value of given is an
          // index no night has.
          if (!same || given[l] == night->second) continue;
          view.month_race[l].values[night->second] = s.Int32(3);
          given[l] = night->second;
          break;
        }
      });
}

// The order matters: the night is finished before its tables are read, the closed periods come
// before the fame, and the open periods and month_nights before the race. finished_ keeps a second
// call from finishing the night again.
model::HistoryView SqliteHistory::View(const Tonight& tonight, std::string_view race_list) {
  // A night on which no user was taken still needs night_, since the views below read from it.
  if (!night_) night_ = std::make_unique<NightUsers>(store_, BaseOfNight(), lists_, exclusions_);
  if (!finished_) {
    // The worker is finished and gone before night_ is, as both work on the same object.
    if (worker_) worker_->Finish();
    worker_.reset();
    night_->Finish();
    finished_ = true;
  }
  model::HistoryView view;
  view.time = now_.local;
  view.race_list = std::string(race_list);
  ViewTonightsTables(tonight, view);
  ViewOpenPeriods(view);
  ViewClosedPeriods(view);
  ViewFame(view);
  view.nights = nights_;
  view.nights.push_back({now_.local, tonight.totals});
  // Tonight was added at the end, so the front is the oldest. One removal is enough as long as
  // nights_ holds no more than kNights.
  if (view.nights.size() > kNights) view.nights.erase(view.nights.begin());
  for (const auto& [id, time] : month_runs_) view.month_nights.push_back(time);
  view.month_nights.push_back(now_.local);
  ViewRace(race_list, view);
  return view;
}

}  // namespace history::internal
