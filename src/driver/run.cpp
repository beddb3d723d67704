// The run's sequence: the driver composes the steps and owns what they hand each other.
#include "driver/run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "bulletin/bulletin_content.h"
#include "bulletin/bulletin_files.h"
#include "bulletin/language_files.h"
#include "bulletin/report_stamp.h"
#include "dosenv/dos.h"
#include "dosenv/environment_checks.h"
#include "dosenv/multitasker.h"
#include "dosenv/run_end.h"
#include "driver/run_figures_json.h"
#include "hostdata/exclusion_file.h"
#include "hostdata/host_config.h"
#include "hostdata/reset_date.h"
#include "hostdata/settings_file.h"
#include "hostdata/user_scan.h"
#include "model/reset_date.h"
#include "model/sysop_mode.h"
#include "model/top_list.h"
#include "platform/posix_platform.h"
#include "ranking/exclusion_list.h"
#include "ranking/user_tally.h"

namespace driver {
namespace {

// Unwinding has given the run's memory back, and a bulletin being written was still its
// temporary file: the old bulletin stays. A stack too small for the run ends it so before its
// first step.
int EndForLackOfMemory(platform::Console& console) {
  dosenv::WriteFramed(console, "Not enough memory to run VELMORAN");
  return dosenv::kExitHeap;
}

// The run's deepest stack, measured, is about 24 KiB (32 KiB under the sanitizers); twice the
// most leaves room for what the system puts on the stack before the program starts. Under a
// smaller stack limit (ulimit -s) the run would die of SIGSEGV part of the way through.
constexpr std::int64_t kStackBytesNeeded = std::int64_t{64} * 1024;

struct RunState {
  dosenv::MultitaskerKind multitasker = dosenv::MultitaskerKind::NoMultitasker;
  ranking::ExclusionList exclusions;
  hostdata::HostConfig host_config;
  model::ResetDateRecord reset_date;
  model::SysOpMode sysop_mode = model::SysOpMode::None;
  std::optional<model::Settings> settings;
  ranking::Standings standings;
  bulletin::ReportStamp stamp;

  const std::vector<model::TopList>& lists() const {
    static const std::vector<model::TopList> kNone;
    return settings ? settings->lists : kNone;
  }
};

// The file VELMORAN_SETTINGS names; nullopt when the variable is unset or empty.
std::optional<std::string> SettingsPath() {
  const char* value = std::getenv(hostdata::kSettingsVariable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// A list's bulletin shows the language file's lines but where the list has its own.
bulletin::BulletinTexts ListTexts(const bulletin::BulletinTexts& language,
                                  const model::TopList& list, textutil::Text<1> letter) {
  bulletin::BulletinTexts texts = language;
  for (const model::ListTexts& own : list.texts) {
    if (own.letter != letter) continue;
    if (own.title) texts[0].Assign(*own.title);
    if (own.value_heading) texts[3].Assign(*own.value_heading);
    if (own.totals_caption) texts[4].Assign(*own.totals_caption);
  }
  return texts;
}

// Hands the scan's users to the ranking step.
class Tally final : public hostdata::UserVisitor {
 public:
  explicit Tally(RunState& state) : state_(state) {}
  void VisitSysOp(const model::User& sysop) override {
    ranking::TallySysOp(state_.standings, sysop, state_.sysop_mode, state_.exclusions);
  }
  void VisitUser(const model::User& user) override {
    ranking::TallyUser(state_.standings, user, state_.exclusions);
  }
  void StartOver() override { state_.standings = ranking::StandingsFor(state_.lists()); }

 private:
  RunState& state_;
};

// The configuration record is read into a heap block, as on the host, and decoded at once.
hostdata::HostConfig ReadHostConfig(dosenv::Dos& dos, std::string_view path) {
  dosenv::EnsureHeap(dos.platform.memory, dos.console(),
                     static_cast<std::int32_t>(hostdata::kHostConfigBytes), "VELMORAN.Cfg");
  const auto block = std::make_unique<hostdata::HostConfigBlock>();
  return hostdata::ReadHostConfig(dos, *block, path);
}

void RunSteps(const CommandLine& command_line, platform::Platform& platform, RunState& state) {
  state.multitasker = dosenv::DetectMultitasker(platform.interrupts);
  dosenv::CheckEnvironment(platform.interrupts, platform.console);
  dosenv::Dos dos{platform, state.multitasker};
  platform::Console& console = platform.console;

  if (command_line.count() < 3) {
    // Only here is the usage text a failure; asked for with --help it is an answer.
    console.BeginFailure();
    WriteUsage(console);
    dosenv::EndRun(dosenv::kExitUsage);
  }
  // Before anything else is read: a settings file at fault stops the run with nothing done.
  state.settings = hostdata::ReadSettings(dos, SettingsPath(), command_line.Parameter(2));
  state.standings = ranking::StandingsFor(state.lists());
  const hostdata::ExclusionFileReading exclusion_file =
      hostdata::ReadExclusionFile(dos, command_line.OptionalParameter(4),
                                  [&](std::string_view line) { state.exclusions.Add(line); });

  state.host_config = ReadHostConfig(dos, command_line.Parameter(1));
  hostdata::CheckHostVersion(console, kProductText, state.host_config.version_word);
  const std::string data_directory(state.host_config.data_directory);
  state.reset_date = hostdata::ReadResetDate(dos, data_directory + "STATFILE");
  state.sysop_mode = ReadSysOpOption(command_line.Parameter(3));

  console.ClearScreen();
  console.Write(kBanner);
  console.EndLine();
  console.EndLine();
  // Only now: the screen clear would have wiped it.
  hostdata::WriteExclusionFileNotes(console, command_line.OptionalParameter(4), exclusion_file);

  Tally tally(state);
  hostdata::ScanUserFile(dos, data_directory, tally);
  state.stamp =
      bulletin::BuildReportStamp(state.reset_date, state.standings.totals, platform.clock);

  bool bulletins_written = false;
  for (const bulletin::LanguageFile& language : bulletin::FindLanguageFiles(dos)) {
    const std::optional<bulletin::BulletinTexts> texts =
        bulletin::ReadBulletinTexts(dos, language.letter, language.file_name);
    if (!texts) continue;
    bulletin::WriteBulletins(dos, command_line.Parameter(2), language.letter,
                             {*texts, state.stamp, state.standings.all_time_top,
                              state.standings.period_top, state.standings.totals});
    for (std::size_t i = 0; i < state.lists().size(); ++i) {
      const model::TopList& list = state.lists()[i];
      const ranking::ListStanding& standing = state.standings.lists[i];
      const bulletin::BulletinTexts list_texts = ListTexts(*texts, list, language.letter);
      bulletin::WriteBulletins(dos, list.bulletin, language.letter,
                               {list_texts, state.stamp, standing.all_time_top, standing.period_top,
                                state.standings.totals, list.counter});
    }
    bulletins_written = true;
  }
  // Only files that are no language file bear the name.
  if (!bulletins_written) bulletin::EndForNoLanguageFile(dos);
  if (const auto json_path = RunFiguresJsonPath()) {
    RunFigures figures{.stamp = state.stamp,
                       .sysop_mode = state.sysop_mode,
                       .all_time_top = state.standings.all_time_top,
                       .period_top = state.standings.period_top,
                       .totals = state.standings.totals,
                       .with_lists = state.settings.has_value(),
                       .lists = {}};
    for (std::size_t i = 0; i < state.lists().size(); ++i) {
      figures.lists.push_back({.counter = state.lists()[i].counter,
                               .bulletin = state.lists()[i].bulletin,
                               .all_time_top = state.standings.lists[i].all_time_top,
                               .period_top = state.standings.lists[i].period_top});
    }
    WriteRunFiguresJson(dos, *json_path, figures);
  }
}

}  // namespace

int Run(const CommandLine& command_line, platform::Platform& platform) {
  if (AnswerInformationRequest(command_line, platform.console)) return dosenv::kExitOk;
  if (platform.memory.StackLimitBytes() < kStackBytesNeeded) {
    return EndForLackOfMemory(platform.console);
  }
  try {
    RunState state;
    RunSteps(command_line, platform, state);
  } catch (const dosenv::RunEnded& ended) {
    return ended.exit_code;
  } catch (const std::bad_alloc&) {
    return EndForLackOfMemory(platform.console);
  }
  return dosenv::kExitOk;
}

int Main(int argc, const char* const* argv) {
  platform::PosixPlatform posix;
  int exit_code = dosenv::kExitHeap;
  try {
    exit_code = Run(ParseCommandLine(argc, argv), posix.services());
  } catch (const std::bad_alloc&) {
    exit_code = EndForLackOfMemory(posix.services().console);
  }
  std::fflush(stdout);
  return exit_code;
}

}  // namespace driver
