// The run's figures as JSON for a web page: when VELMORAN_JSON names a file, a run that ends
// normally writes the stamp, both TOP-10 tables and the Totals there, whole, as the bulletins.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bulletin/report_stamp.h"
#include "model/sysop_mode.h"
#include "model/top_table.h"
#include "model/totals.h"

namespace dosenv {
struct Dos;
}

namespace driver {

// What the figures show, gathered from the run's state when the bulletins are written.
struct RunFigures {
  bulletin::ReportStamp stamp;
  model::SysOpMode sysop_mode = model::SysOpMode::None;
  model::TopTable all_time_top;
  model::TopTable period_top;
  model::Totals totals;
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
