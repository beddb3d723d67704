// SPDX-License-Identifier: MIT
// The run's figures as JSON for a web page: the stamp, both TOP-10 tables and the Totals, in the
// layout of docs/figures-json.md. A skin beside the ASCII and ANSI bulletins: it renders, and
// the driver writes the file.
#pragma once

#include <string>
#include <string_view>

#include "bulletin/report_stamp.h"
#include "model/sysop_mode.h"
#include "model/top_table.h"
#include "model/totals.h"

namespace bulletin {

// What the figures show, gathered from the run's state when the bulletins are written.
struct RunFigures {
  std::string_view program;  // the program and its version, "velmoran 2.01"
  ReportStamp stamp;
  model::SysOpMode sysop_mode = model::SysOpMode::None;
  model::TopTable all_time_top;
  model::TopTable period_top;
  model::Totals totals;
};

// The JSON text: UTF-8, LF line ends, the layout of docs/figures-json.md.
std::string RenderRunFiguresJson(const RunFigures& state);

}  // namespace bulletin
