// The run's sequence.
#include "driver/run.h"

#include <cstdio>
#include <string>

#include "dosenv/dos.h"
#include "dosenv/environment_checks.h"
#include "dosenv/run_end.h"
#include "driver/run_figures_json.h"
#include "hostdata/user_scan.h"
#include "platform/posix_platform.h"

namespace driver {
namespace {

void RunSteps(const CommandLine& command_line, platform::Platform& platform, RunState& state) {
  state.multitasker = dosenv::DetectMultitasker(platform.interrupts);
  dosenv::CheckEnvironment(platform.interrupts, platform.console);
  dosenv::Dos dos{platform, state.multitasker};
  platform::Console& console = platform.console;

  if (command_line.count() < 3) {
    WriteUsage(console);
    dosenv::EndRun(dosenv::kExitUsage);
  }
  state.exclusions = ranking::LoadExclusionList(dos, command_line.OptionalParameter(4));

  dosenv::EnsureHeap(platform.memory, console, static_cast<std::int32_t>(hostdata::kHostConfigBytes),
                     "VELMORAN.Cfg");
  state.host_config = std::make_unique<hostdata::HostConfigBlock>();
  hostdata::ReadHostConfig(dos, *state.host_config, command_line.Parameter(1));
  // An older host lays its files out differently: reading them would publish wrong figures.
  if (!hostdata::CheckHostVersion(console, kProductText, hostdata::VersionWord(*state.host_config))) {
    dosenv::EndRun(dosenv::kExitFailure);
  }
  const textutil::Text255 data_directory = hostdata::DataDirectory(*state.host_config);
  state.reset_date = hostdata::ReadResetDate(dos, std::string(data_directory) + "STATFILE");

  state.totals = {};
  state.sysop_mode = ReadSysOpOption(command_line.Parameter(3));
  state.all_time_top = {};
  state.period_top = {};
  state.language = {};

  console.ClearScreen();
  console.Write(kBanner);
  console.EndLine();
  console.EndLine();

  hostdata::ScanUserFile(dos, data_directory, state.sysop_mode, state.exclusions, state.totals,
                         state.all_time_top, state.period_top);
  state.stamp = bulletin::BuildReportStamp(state.reset_date, state.totals, platform.clock);
  bulletin::FindLanguageFiles(dos, command_line.Parameter(2), state.stamp, state.all_time_top,
                              state.period_top, state.totals, state.language);
  if (const auto json_path = RunFiguresJsonPath()) WriteRunFiguresJson(dos, *json_path, state);
  state.host_config.reset();
}

}  // namespace

int Run(const CommandLine& command_line, platform::Platform& platform) {
  if (AnswerInformationRequest(command_line, platform.console)) return dosenv::kExitOk;
  RunState state;
  try {
    RunSteps(command_line, platform, state);
  } catch (const dosenv::RunEnded& ended) {
    return ended.exit_code;
  }
  return dosenv::kExitOk;
}

int Main(int argc, const char* const* argv) {
  platform::PosixPlatform posix;
  const int exit_code = Run(ParseCommandLine(argc, argv), posix.services());
  std::fflush(stdout);
  return exit_code;
}

}  // namespace driver
