// SPDX-License-Identifier: MIT
// The history's path from the settings file, checked before the history is opened: it names a
// database or a new one, and none of the run's other files, which SQLite would otherwise turn
// into a database or which the run would write over the database.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/top_list.h"

namespace dosenv {
struct Dos;
}

namespace input {

// A file of the run other than the history, which the history may not be.
struct RunFile {
  enum class Form : std::uint8_t {
    kName,       // the file `name`
    kAnyLetter,  // `name` and one character more: BULLET.<c>, BULLET.GR<c>, VELMORAN.<c>
    kInFolder,   // any file in the folder `name`
  };
  Form form = Form::kName;
  std::string name;  // as the run names it: a DOS path or a Linux one
  std::string what;  // the fault's words: "is the configuration file, parameter 1"
};

// The bulletins of the base name `base` (<base>.<c> and <base>.GR<c>), which are `whose`
// ("parameter 2's", "list 1's week").
void AddBulletins(std::vector<RunFile>& files, const std::string& base, const std::string& whose);

// The files `settings` name beside the history: the settings file itself, each list's and
// period's bulletins, and the web folder with the page's files in it.
std::vector<RunFile> FilesOfSettings(const model::Settings& settings);

// The files the run finds in its folder by their own names, which no parameter names: the
// exclusion file VELMORAN.EXC and the language files VELMORAN.<c>.
void AddFilesOfTheRunFolder(std::vector<RunFile>& files);

// Ends the run with kSettingsFileFaulty at the place where the settings file names the history
// path when that path names a folder, a device, a FIFO or socket, /dev/stdout or another name
// of a descriptor, an empty file (a history is made only where no file is), or any of `others`:
// the same name (either letter case, \ or /, another way to the same folder), the same file
// through a link, or for a kAnyLetter or kInFolder file any of its names. Nothing is read or
// written. A path that cannot be followed (a link the run does not follow) is left to
// PlaceHistory, which says so.
void CheckHistoryPath(dosenv::Dos& dos, const model::Settings& settings,
                      const std::vector<RunFile>& others);

// The Linux path the history is to be opened at (FileSystem::FindWritePlace: the drive mapped,
// each link the run may follow replaced by its target, none left on it), after making its
// folder when only that is missing (0775 less the umask), and after checking the journal's
// name beside it by the same rule. Ends the run with kHistoryNotOpened, naming the path as
// written and the system's cause, when the path or the journal's cannot be followed or the
// folder cannot be made.
std::string PlaceHistory(dosenv::Dos& dos, const model::HistorySettings& history);

}  // namespace input
