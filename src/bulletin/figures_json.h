// SPDX-License-Identifier: MIT
// The run's figures as JSON for a web page: the stamp, both TOP-10 tables and the Totals, in the
// layout of docs/figures-json.md. A skin beside the ASCII and ANSI bulletins: it renders, and
// the driver writes the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bulletin/report_stamp.h"
#include "model/history.h"
#include "model/sysop_mode.h"
#include "model/top_list.h"
#include "model/top_table.h"
#include "model/totals.h"

namespace bulletin {

// A list of the settings file: its tables, ranked by its counter.
struct ListFigures {
  model::Counter counter = model::Counter::kCalls;
  std::string bulletin;
  std::string key;  // model::ListKeyOf(bulletin), as the history knows the list
  model::TopTable all_time_top;
  model::TopTable period_top;
};

// The version of the figures' layout that a run with a settings file writes; a run without one
// writes the layout of version 1, which names no version, and a run with a history the layout
// of version 3.
inline constexpr int kFiguresSchemaVersion = 2;
inline constexpr int kHistoryFiguresSchemaVersion = 3;

// What the figures show, gathered from the run's state when the bulletins are written.
struct RunFigures {
  std::string_view program;  // the program and its version, "velmoran 2.01"
  ReportStamp stamp;
  model::SysOpMode sysop_mode = model::SysOpMode::None;
  model::TopTable all_time_top;
  model::TopTable period_top;
  model::Totals totals;
  // With a settings file: the schema version and every list, none as well.
  bool with_lists = false;
  std::vector<ListFigures> lists;
  // With a history (which needs a settings file): every table's movement, this and the last
  // week, month and year, and the hall of fame. `own_key` is parameter 2's key
  // (model::ListKeyOf), which the history knows the run's own tables by.
  const model::HistoryView* history = nullptr;
  std::string_view own_key = {};
};

// The JSON text: UTF-8, LF line ends, the layout of docs/figures-json.md.
std::string RenderRunFiguresJson(const RunFigures& state);

}  // namespace bulletin
