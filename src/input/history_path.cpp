// SPDX-License-Identifier: MIT
// The history's path against the run's other files: compared by their same-file keys, which
// map the drive, find the folders without regard to case and upper-case what is not on the disk
// yet, and for a file that is there by which file it is.
#include "input/history_path.h"

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

#include "dosenv/dos.h"
#include "dosenv/run_end.h"
#include "input/exclusion_file.h"
#include "input/settings_file.h"

namespace input {
namespace {

// One name of the history: its key, and which file it is where there is one.
struct HistoryNames {
  std::vector<std::string> keys;  // as written, and with its links followed
  std::optional<platform::WritePlace> file;
};

// The key shared by every name of `form` that `name` begins: a name and one character more,
// or every name in a folder, keyed with a stand-in last character that is then cut off.
std::optional<std::string> PrefixKey(platform::FileSystem& files, const RunFile& file) {
  const std::string stand_in = file.form == RunFile::Form::kInFolder ? "/X" : "X";
  std::optional<std::string> key = files.SameFileKey(file.name + stand_in);
  if (key && !key->empty() && key->back() == 'X') key->pop_back();
  return key;
}

bool SameFile(platform::FileSystem& files, const RunFile& file, const HistoryNames& history) {
  if (file.form == RunFile::Form::kName) {
    const std::optional<std::string> key = files.SameFileKey(file.name);
    for (const std::string& name : history.keys) {
      if (key && *key == name) return true;
    }
    if (!history.file) return false;
    const platform::Result<platform::WritePlace> other = files.FindWritePlace(file.name);
    return other && other->kind == platform::WritePlace::Kind::kFile &&
           other->device == history.file->device && other->inode == history.file->inode;
  }
  const std::optional<std::string> prefix = PrefixKey(files, file);
  if (!prefix) return false;
  for (const std::string& name : history.keys) {
    if (name.size() <= prefix->size() || name.compare(0, prefix->size(), *prefix) != 0) continue;
    if (file.form == RunFile::Form::kInFolder || name.size() == prefix->size() + 1) return true;
  }
  return false;
}

[[noreturn]] void Refuse(const model::Settings& settings, const std::string& what) {
  const model::HistorySettings& history = *settings.history;
  dosenv::EndRun(
      dosenv::StopKind::kSettingsFileFaulty, settings.path, std::nullopt,
      SettingsErrorPlace({history.path_place.line, history.path_place.column, "\"path\" " + what}));
}

// The folder part of a name as the run writes it, DOS or Linux; empty for none.
std::string FolderOf(const std::string& name) {
  const std::size_t end = name.find_last_of("\\/");
  if (end == std::string::npos) return {};
  // The root of a drive or of the file system keeps its separator.
  if (end == 0 || (end == 2 && name[1] == ':')) return name.substr(0, end + 1);
  return name.substr(0, end);
}

[[noreturn]] void NotOpened(const std::string& path, platform::FileError error) {
  dosenv::EndRun(dosenv::StopKind::kHistoryNotOpened, path, std::move(error));
}

bool FolderMissing(const platform::FileError& error) {
  return error.code == platform::DosError::kPathNotFound &&
         error.cause.kind == platform::Cause::Kind::kSystemError &&
         error.cause.system_error == ENOENT;
}

}  // namespace

void AddBulletins(std::vector<RunFile>& files, const std::string& base, const std::string& whose) {
  const std::string what = "is one of " + whose + " bulletins";
  files.push_back({RunFile::Form::kAnyLetter, base + ".", what});
  files.push_back({RunFile::Form::kAnyLetter, base + ".GR", what});
}

std::vector<RunFile> FilesOfSettings(const model::Settings& settings) {
  static constexpr const char* kPeriodNames[] = {"week", "month", "year"};
  std::vector<RunFile> files = {{RunFile::Form::kName, settings.path, "is the settings file"}};
  for (std::size_t i = 0; i < settings.lists.size(); ++i) {
    const model::TopList& list = settings.lists[i];
    const std::string whose = "list " + std::to_string(i + 1) + "'s";
    AddBulletins(files, list.bulletin, whose);
    for (const model::PeriodBulletin& period : list.periods) {
      AddBulletins(files, period.bulletin,
                   whose + " " + kPeriodNames[static_cast<std::size_t>(period.kind)]);
    }
  }
  if (settings.web) {
    files.push_back({RunFile::Form::kName, settings.web->folder, "is the web folder"});
    files.push_back({RunFile::Form::kInFolder, settings.web->folder,
                     "is in the web folder, where the page is written"});
    if (!settings.web->private_names.empty()) {
      files.push_back({RunFile::Form::kName, settings.web->private_names,
                       "is the web page's file of private names"});
    }
  }
  return files;
}

void AddFilesOfTheRunFolder(std::vector<RunFile>& files) {
  files.push_back({RunFile::Form::kName, std::string(kDefaultExclusionFile),
                   "is the exclusion file " + std::string(kDefaultExclusionFile)});
  files.push_back({RunFile::Form::kAnyLetter, "VELMORAN.", "is a language file"});
}

void CheckHistoryPath(dosenv::Dos& dos, const model::Settings& settings,
                      const std::vector<RunFile>& others) {
  platform::FileSystem& files = dos.files();
  const std::string& path = settings.history->path;
  HistoryNames history;
  if (std::optional<std::string> key = files.SameFileKey(path)) history.keys.push_back(*key);
  const platform::Result<platform::WritePlace> place = files.FindWritePlace(path);
  if (place) {
    switch (place->kind) {
      case platform::WritePlace::Kind::kFolder: Refuse(settings, "is a folder");
      case platform::WritePlace::Kind::kOther: Refuse(settings, "is not a regular file");
      case platform::WritePlace::Kind::kFile:
        if (place->size == 0) {
          Refuse(settings, "is an empty file: a history is made only where no file is");
        }
        history.file = *place;
        break;
      case platform::WritePlace::Kind::kNothing: break;
    }
    if (std::optional<std::string> key = files.SameFileKey(place->path)) {
      history.keys.push_back(*key);
    }
  } else if (place.error().cause.kind == platform::Cause::Kind::kNotAFile) {
    Refuse(settings, "is not a regular file");
  }
  for (const RunFile& file : others) {
    if (SameFile(files, file, history)) Refuse(settings, file.what);
  }
}

std::string PlaceHistory(dosenv::Dos& dos, const model::HistorySettings& history) {
  platform::FileSystem& files = dos.files();
  platform::Result<platform::WritePlace> place = files.FindWritePlace(history.path);
  // A new history's folder is made at its first run; only the last folder of the path, so that
  // a mistyped path is not built up.
  if (!place && FolderMissing(place.error()) && !FolderOf(history.path).empty()) {
    if (platform::Result<void> made =
            files.MakeFolder(FolderOf(history.path), /*for_the_public=*/false);
        !made) {
      NotOpened(history.path, std::move(made).error());
    }
    place = files.FindWritePlace(history.path);
  }
  if (!place) NotOpened(history.path, std::move(place).error());
  // SQLite makes its journal beside the database while it records.
  if (const platform::Result<platform::WritePlace> journal =
          files.FindWritePlace(place->path + "-journal");
      !journal) {
    NotOpened(history.path, journal.error());
  }
  return place->path;
}

}  // namespace input
