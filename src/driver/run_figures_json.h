// The run's figures as JSON for a web page: when VELMORAN_JSON names a file, a run that ends
// normally writes the stamp, both TOP-10 tables and the Totals there, whole, as the bulletins.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/report_stamp.h"
#include "model/sysop_mode.h"
#include "model/top_list.h"
#include "model/top_table.h"
#include "model/totals.h"

namespace dosenv {
struct Dos;
}

namespace driver {

// A list of the settings file: its tables, ranked by its counter.
struct ListFigures {
  model::Counter counter = model::Counter::kCalls;
  std::string bulletin;
  model::TopTable all_time_top;
  model::TopTable period_top;
};

// The version of the figures' layout that a run with a settings file writes; a run without one
// writes the layout of version 1, which names no version.
inline constexpr int kFiguresSchemaVersion = 2;

// What the figures show, gathered from the run's state when the bulletins are written.
struct RunFigures {
  bulletin::ReportStamp stamp;
  model::SysOpMode sysop_mode = model::SysOpMode::None;
  model::TopTable all_time_top;
  model::TopTable period_top;
  model::Totals totals;
  // With a settings file: the schema version and every list, none as well.
  bool with_lists = false;
  std::vector<ListFigures> lists;
};

inline constexpr const char* kRunFiguresVariable = "VELMORAN_JSON";

// The file VELMORAN_JSON names; nullopt when the variable is unset or empty.
std::optional<std::string> RunFiguresJsonPath();

// The JSON text: UTF-8, LF line ends, the layout of docs/figures-json.md.
std::string RenderRunFiguresJson(const RunFigures& state);

// Created through the retrying create like a bulletin, so a web server reading it meanwhile
// gets the old file or the new one. Ends the run (exit code 1) when it cannot be written.
void WriteRunFiguresJson(dosenv::Dos& dos, const std::string& path, const RunFigures& state);

}  // namespace driver
