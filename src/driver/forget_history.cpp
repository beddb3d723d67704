// SPDX-License-Identifier: MIT
// Forgetting the history's runs after a day: the settings read as a run reads them, the
// history's path checked and placed as a run's, then the history's own ForgetRunsAfter.
#include "driver/forget_history.h"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "dosenv/dos.h"
#include "dosenv/environment_checks.h"
#include "dosenv/multitasker.h"
#include "dosenv/run_end.h"
#include "history/history.h"
#include "input/history_path.h"
#include "input/settings_file.h"
#include "platform/console.h"

namespace driver {
namespace {

using dosenv::StopKind;

// The run's files that the history may not be, but for those only a command line names.
std::vector<input::RunFile> FilesBesideTheHistory(const RunOptions& options,
                                                  const model::Settings& settings) {
  std::vector<input::RunFile> files = input::FilesOfSettings(settings);
  input::AddFilesOfTheRunFolder(files);
  if (options.figures_path) {
    files.push_back(
        {input::RunFile::Form::kName, *options.figures_path, "is the figures file, VELMORAN_JSON"});
  }
  return files;
}

// The Linux path of the history, which must be there: forgetting never makes one, nor its
// folder.
std::string PlaceExistingHistory(dosenv::Dos& dos, const model::HistorySettings& history) {
  const platform::Result<platform::WritePlace> place = dos.files().FindWritePlace(history.path);
  if (!place) dosenv::EndRun(StopKind::kHistoryNotOpened, history.path, place.error());
  if (place->kind == platform::WritePlace::Kind::kNothing) {
    dosenv::EndRun(StopKind::kHistoryNotOpened, history.path,
                   platform::FileError{platform::DosError::kFileNotFound,
                                       {.kind = platform::Cause::Kind::kSystemError,
                                        .system_error = ENOENT,
                                        .path = place->path,
                                        .drive = 0,
                                        .account = {},
                                        .seconds = 0}});
  }
  return input::PlaceHistory(dos, history);
}

void Line(platform::Console& console, const std::string& text) {
  console.Write(text);
  console.EndLine();
}

}  // namespace

void ForgetHistory(std::string_view day, platform::Platform& platform, const RunOptions& options) {
  const dosenv::MultitaskerKind multitasker = dosenv::DetectMultitasker(platform.interrupts);
  dosenv::CheckEnvironment(platform.interrupts);
  dosenv::Dos dos{platform, multitasker};
  if (!IsCalendarDay(day)) dosenv::EndRun(StopKind::kForgetDayFaulty, std::string(day));
  // The settings file a run would read; without one there is no history to forget.
  const std::optional<model::Settings> settings = input::ReadSettings(
      dos, options.settings_path.value_or(std::string(input::kSettingsFileName)), std::nullopt);
  if (!settings->history) dosenv::EndRun(StopKind::kHistoryNotKept, settings->path);
  input::CheckHistoryPath(dos, *settings, FilesBesideTheHistory(options, *settings));
  model::HistorySettings history = *settings->history;
  history.path = PlaceExistingHistory(dos, history);

  Line(platform.console, "Forgetting history    : " + settings->history->path);
  const int forgotten = history::ForgetRunsAfter(history, day);
  const std::string after = " recorded after " + std::string(day);
  if (forgotten == 0) {
    Line(platform.console, "No run" + after + ": nothing forgotten");
  } else {
    Line(platform.console,
         "Forgot " + std::to_string(forgotten) + (forgotten == 1 ? " run" : " runs") + after);
  }
}

}  // namespace driver
