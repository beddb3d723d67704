// The run: start-up checks, then every step once, in order, with the run's state owned here.
#pragma once

#include <memory>

#include "bulletin/language_files.h"
#include "bulletin/report_stamp.h"
#include "driver/command_line.h"
#include "dosenv/multitasker.h"
#include "hostdata/host_config.h"
#include "hostdata/reset_date.h"
#include "hostdata/sysop_mode.h"
#include "hostdata/totals.h"
#include "platform/platform.h"
#include "ranking/exclusion_list.h"
#include "ranking/rank_table.h"

namespace driver {

inline constexpr const char* kProductText = "Dravento v2.01";
inline constexpr const char* kBanner =
    "Dravento v2.01, Copyright (C) 2026 the Velmoran developers, Linux edition";

struct RunState {
  dosenv::MultitaskerKind multitasker = dosenv::MultitaskerKind::NoMultitasker;
  ranking::ExclusionList exclusions;
  std::unique_ptr<hostdata::HostConfigBlock> host_config;  // the run's one heap block
  hostdata::ResetDateRecord reset_date;
  hostdata::SysOpMode sysop_mode = hostdata::SysOpMode::None;
  hostdata::Totals totals;
  ranking::RankTable all_time_top;
  ranking::RankTable period_top;
  bulletin::ReportStamp stamp;
  bulletin::LanguageRun language;
};

// Runs the whole job and returns the exit code; every stop of a step ends up here.
int Run(const CommandLine& command_line, platform::Platform& platform);

// The program's entry on Linux.
int Main(int argc, const char* const* argv);

}  // namespace driver
