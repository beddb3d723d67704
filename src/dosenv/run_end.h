// SPDX-License-Identifier: MIT
// The one way a step ends the run: EndRun throws a Stop that says what failed, on which file,
// and what the system reported. The driver's entry catches it, and only there is a stop put
// into words and given its exit code (driver/stops.cpp), so that every step reports a failure
// alike and the wording has one home.
#pragma once

#include <optional>
#include <string>

#include "platform/file_error.h"

namespace dosenv {

// Every way a run can end early.
enum class StopKind {
  kUsage,                   // fewer than three parameters
  kSettingsFileUnreadable,  // file: the settings file
  kSettingsFileFaulty,      // file: the settings file; where: the fault's line, column, words
  kDosTooOld,               // the start-up checks
  kProcessorTooOld,
  kShareMissing,
  kOutOfMemory,              // the heap cannot supply a block (file: the block's tag)
  kNotEnoughMemory,          // memory ran out anywhere else
  kExclusionFileUnreadable,  // file: the exclusion file
  kPrivateNamesUnreadable,   // file: the web page's file of private names
  kHostConfigNotFound,       // file: the configuration file as given
  kHostConfigCorrupt,        // file: the configuration file; a cause only if the read failed
  kHostTooOld,               // the configuration's version word is an old host's
  kUserFileBusy,             // USERS.DAT held through every retry
  kUserFileKeptChanging,     // USERS.DAT never whole, or changed during every reading
  kUserFileUnreadable,       // file: USERS.DAT as opened
  kNoLanguageFile,
  kLanguageSearchFailed,
  kLanguageFileUnreadable,   // file: "VELMORAN." and the letter
  kAsciiBulletinNotCreated,  // file: the bulletin's name as given
  kAsciiBulletinNotWritten,
  kAnsiBulletinNotCreated,
  kAnsiBulletinNotWritten,
  kFiguresNotCreated,  // file: the figures' path
  kFiguresNotWritten,
  // The history: file is the database's path; where is SQLite's own words, or what was found.
  kHistoryNotOpened,    // cannot be opened or read
  kHistoryNotDatabase,  // the file is no SQLite database, or not a history
  kHistoryDamaged,      // the integrity check fails
  kHistoryTooNew,       // a newer program's schema
  kHistoryClockBehind,  // the clock is before the last recorded run; where: both moments
  kHistoryNotWritten,   // tonight cannot be recorded (held by another run, disk full, ...)
  // --forget-history-after: the settings keep no history (file: the settings file), or the
  // option names no day (file: the text given).
  kHistoryNotKept,
  kForgetDayFaulty,
  kWebPageNotCreated,  // file: the page's path
  kWebPageNotWritten,
};

struct Stop {
  StopKind kind;
  std::string file;  // the file the message names; empty where it names none
  std::optional<platform::FileError> cause;  // what the system reported, where it did
  // The source file and line of a heap check, "run.cpp:82"; the place and words of a fault in
  // the settings file, "line 3 column 1: unknown key \"colour\"".
  std::string where;
};

[[noreturn]] void EndRun(StopKind kind, std::string file = {},
                         std::optional<platform::FileError> cause = std::nullopt,
                         std::string where = {});

}  // namespace dosenv
