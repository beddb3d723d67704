// SPDX-License-Identifier: MIT
// Every failure's wording and exit code. A message that ends the run stands between empty lines
// (a line end before it, an empty line after it); the system's cause line, where there is one,
// follows its last line directly. The few messages that the DOS original framed otherwise keep
// their framing.
#include "driver/stops.h"

#include <array>
#include <string>
#include <string_view>

#include "dosenv/cause_line.h"
#include "driver/command_line.h"
#include "driver/run.h"
#include "platform/console.h"

namespace driver {
namespace {

using dosenv::StopKind;

constexpr std::array kEveryStopKind = {
    StopKind::kUsage,
    StopKind::kSettingsFileUnreadable,
    StopKind::kSettingsFileFaulty,
    StopKind::kDosTooOld,
    StopKind::kProcessorTooOld,
    StopKind::kShareMissing,
    StopKind::kOutOfMemory,
    StopKind::kNotEnoughMemory,
    StopKind::kExclusionFileUnreadable,
    StopKind::kPrivateNamesUnreadable,
    StopKind::kHostConfigNotFound,
    StopKind::kHostConfigCorrupt,
    StopKind::kHostTooOld,
    StopKind::kUserFileBusy,
    StopKind::kUserFileKeptChanging,
    StopKind::kUserFileUnreadable,
    StopKind::kNoLanguageFile,
    StopKind::kLanguageSearchFailed,
    StopKind::kLanguageFileUnreadable,
    StopKind::kAsciiBulletinNotCreated,
    StopKind::kAsciiBulletinNotWritten,
    StopKind::kAnsiBulletinNotCreated,
    StopKind::kAnsiBulletinNotWritten,
    StopKind::kFiguresNotCreated,
    StopKind::kFiguresNotWritten,
    StopKind::kHistoryNotOpened,
    StopKind::kHistoryNotDatabase,
    StopKind::kHistoryDamaged,
    StopKind::kHistoryTooNew,
    StopKind::kHistoryClockBehind,
    StopKind::kHistoryNotWritten,
    StopKind::kHistoryNotKept,
    StopKind::kForgetDayFaulty,
    StopKind::kWebPageNotCreated,
    StopKind::kWebPageNotWritten,
};

void Line(platform::Console& console, std::string_view text) {
  console.Write(text);
  console.EndLine();
}

// The framed message, with the system's cause line directly after it where there is one.
int Framed(platform::Console& console, std::string_view message, const dosenv::Stop& stop,
           int exit_code = kExitFailure) {
  console.EndLine();
  Line(console, message);
  if (stop.cause) dosenv::WriteCauseLine(console, *stop.cause);
  console.EndLine();
  return exit_code;
}

// A history's message: what SQLite said (or what was found) stands in the place of a cause line,
// but where the system's cause is known (a path the run would not follow to the database).
int FramedHistory(platform::Console& console, std::string_view message, const dosenv::Stop& stop) {
  console.EndLine();
  Line(console, message);
  if (stop.cause) {
    dosenv::WriteCauseLine(console, *stop.cause);
  } else if (!stop.where.empty()) {
    Line(console, "  (" + stop.where + ")");
  }
  console.EndLine();
  return kExitFailure;
}

int Report(platform::Console& console, const dosenv::Stop& stop) {
  const std::string& file = stop.file;
  switch (stop.kind) {
    case StopKind::kUsage:
      // Only here is the usage text a failure; asked for with --help it is an answer.
      WriteUsage(console);
      return kExitUsage;
    case StopKind::kSettingsFileUnreadable:
      return Framed(console, "Cannot read settings file: " + file, stop);
    case StopKind::kSettingsFileFaulty:
      return Framed(console, "Error in settings file " + file + " " + stop.where, stop);
    // The checks of the DOS original, which wrote them on a line of their own.
    case StopKind::kDosTooOld:
      Line(console, "This program requires DOS 3.20 or higher.");
      return kExitEnvironment;
    case StopKind::kProcessorTooOld:
      Line(console, "This program requires at least a 80286 CPU.");
      return kExitEnvironment;
    case StopKind::kShareMissing:
      Line(console, "This program requires SHARE.EXE to be installed.");
      return kExitEnvironment;
    case StopKind::kOutOfMemory:
      // The run-time error report of the DOS original, after two line ends.
      console.EndLine();
      console.EndLine();
      Line(console, "Out of memory @" + file);
      Line(console, "Runtime error 203 at " + stop.where + ".");
      return kExitHeap;
    case StopKind::kNotEnoughMemory:
      // Unwinding has given the run's memory back, and a bulletin being written was still its
      // temporary file: the old bulletin stays.
      return Framed(console, "Not enough memory to run VELMORAN", stop, kExitHeap);
    case StopKind::kExclusionFileUnreadable:
      return Framed(console, "Error reading exclusion file: " + file, stop);
    case StopKind::kPrivateNamesUnreadable:
      return Framed(console, "Error reading private names file: " + file, stop);
    case StopKind::kHostConfigNotFound:
      return Framed(console, "KESTRA-Configuration file " + file + " not found!", stop);
    case StopKind::kHostConfigCorrupt:
      // A short record is corrupt with no cause; a failed read has one.
      return Framed(console, "KESTRA-Configuration file " + file + " is corrupt!", stop);
    case StopKind::kHostTooOld:
      return Framed(console, std::string(kProductText) + " needs KESTRA v10.0 or better!", stop);
    case StopKind::kUserFileBusy:
      // Two lines and the cause, with no empty line after them, as the DOS original wrote it.
      console.EndLine();
      Line(console, "Maximum number of retries exceeded");
      Line(console, "Please re-run VELMORAN when USERS.DAT is less busy");
      if (stop.cause) dosenv::WriteCauseLine(console, *stop.cause);
      return kExitFailure;
    case StopKind::kUserFileKeptChanging:
      console.EndLine();
      Line(console, "USERS.DAT kept changing while it was read");
      Line(console, "Please re-run VELMORAN at a quieter hour");
      if (stop.cause) dosenv::WriteCauseLine(console, *stop.cause);
      return kExitFailure;
    case StopKind::kUserFileUnreadable: return Framed(console, "Error reading " + file, stop);
    case StopKind::kNoLanguageFile:
      return Framed(console, "Cannot find language file(s): VELMORAN.? ", stop);
    case StopKind::kLanguageSearchFailed:
      return Framed(console, "Cannot search for language files", stop);
    case StopKind::kLanguageFileUnreadable:
      return Framed(console, "Error reading file: " + file, stop);
    case StopKind::kAsciiBulletinNotCreated:
      return Framed(console, "Cannot create ASCII-bulletin: " + file, stop);
    case StopKind::kAsciiBulletinNotWritten:
      return Framed(console, "Cannot write ASCII-bulletin: " + file, stop);
    case StopKind::kAnsiBulletinNotCreated:
      return Framed(console, "Cannot create ANSI-bulletin: " + file, stop);
    case StopKind::kAnsiBulletinNotWritten:
      return Framed(console, "Cannot write ANSI-bulletin: " + file, stop);
    case StopKind::kFiguresNotCreated:
      return Framed(console, "Cannot create JSON-figures: " + file, stop);
    case StopKind::kFiguresNotWritten:
      return Framed(console, "Cannot write JSON-figures: " + file, stop);
    case StopKind::kHistoryNotOpened:
      return FramedHistory(console, "Cannot read history: " + file, stop);
    case StopKind::kHistoryNotDatabase:
      return FramedHistory(console, "Not a history database: " + file, stop);
    case StopKind::kHistoryDamaged:
      return FramedHistory(console, "History is damaged: " + file, stop);
    case StopKind::kHistoryTooNew:
      return FramedHistory(console, "History is from a newer VELMORAN: " + file, stop);
    case StopKind::kHistoryClockBehind:
      return FramedHistory(
          console, "Clock is before the last recorded run, nothing recorded: " + file, stop);
    case StopKind::kHistoryNotWritten:
      return FramedHistory(console, "Cannot write history: " + file, stop);
    case StopKind::kHistoryNotKept:
      return Framed(console, "No [history] in settings file: " + file, stop);
    case StopKind::kForgetDayFaulty:
      return Framed(
          console,
          std::string(kForgetHistoryOption) + " needs a day as YYYY-MM-DD, not \"" + file + "\"",
          stop);
    case StopKind::kWebPageNotCreated:
      return Framed(console, "Cannot create web page: " + file, stop);
    case StopKind::kWebPageNotWritten:
      return Framed(console, "Cannot write web page: " + file, stop);
  }
  return kExitFailure;
}

}  // namespace

int ReportStop(platform::Console& console, const dosenv::Stop& stop) {
  console.BeginFailure();
  return Report(console, stop);
}

std::span<const dosenv::StopKind> EveryStopKind() { return kEveryStopKind; }

}  // namespace driver
