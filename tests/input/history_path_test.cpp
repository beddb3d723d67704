// SPDX-License-Identifier: MIT
// The history's path before the history is opened: a settings fault where it is another of the
// run's files or no place for a database, and the place it is opened at.
#include "input/history_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "dosenv/dos.h"
#include "dosenv/run_end.h"
#include "support/fake_platform.h"

namespace input {
namespace {

using support::FakePlatform;

// A board's settings: a list of uploads with its week bulletins, a history and a web page; the
// history's path stands at line 7, column 8 of the file.
model::Settings BoardSettings(const std::string& history_path) {
  model::Settings settings{.path = "velmoran.toml", .lists = {}, .history = {}, .web = {}};
  settings.lists.push_back(
      {.counter = model::Counter::kUploads,
       .bulletin = "TOPUP",
       .key = "TOPUP",
       .texts = {},
       .periods = {
           {.kind = model::PeriodKind::kWeek, .bulletin = "C:\\BBS\\TOPUPW", .texts = {}}}});
  settings.history = model::HistorySettings{
      .path = history_path, .week_start = model::WeekStart::kMonday, .path_place = {7, 8}};
  settings.web.emplace();
  settings.web->folder = "web";
  settings.web->private_names = "PRIVATE.TXT";
  return settings;
}

// The run's other files, as the driver names them for the sample board's command line.
std::vector<RunFile> OtherFiles(const model::Settings& settings) {
  std::vector<RunFile> files = FilesOfSettings(settings);
  AddBulletins(files, "BULLET", "parameter 2's");
  files.push_back({RunFile::Form::kName, "KESTRA.CFG", "is the configuration file, parameter 1"});
  files.push_back({RunFile::Form::kAnyLetter, "VELMORAN.", "is a language file"});
  files.push_back({RunFile::Form::kName, "C:\\BBS\\DATA\\STATFILE", "is the host's STATFILE"});
  return files;
}

// The settings fault CheckHistoryPath stops with, or "" when it lets the path pass.
std::string FaultOf(FakePlatform& fake, const std::string& history_path) {
  dosenv::Dos dos{fake.services};
  const model::Settings settings = BoardSettings(history_path);
  try {
    CheckHistoryPath(dos, settings, OtherFiles(settings));
  } catch (const dosenv::Stop& stop) {
    EXPECT_EQ(stop.kind, dosenv::StopKind::kSettingsFileFaulty);
    EXPECT_EQ(stop.file, "velmoran.toml");
    return stop.where;
  }
  return "";
}

TEST(HistoryPathTest, ThePathOfAnotherFileOfTheRunIsASettingsFaultWhereTheSettingsNameIt) {
  struct Case {
    const char* path;
    const char* fault;  // after "line 7 column 8: \"path\" "; "" passes
  } const cases[] = {
      {"history.db", ""},
      {"BULLET.E", "is one of parameter 2's bulletins"},
      {"bullet.grn", "is one of parameter 2's bulletins"},
      {"BULLET.EN", ""},
      {"BULLET.GREN", ""},
      {"TopUp.N", "is one of list 1's bulletins"},
      {"c:/bbs/TOPUPW.GRE", "is one of list 1's week bulletins"},
      {"web", "is the web folder"},
      {"web/index.html", "is in the web folder, where the page is written"},
      {"WEB\\history.db", "is in the web folder, where the page is written"},
      {"velmoran.toml", "is the settings file"},
      {"kestra.cfg", "is the configuration file, parameter 1"},
      {"VELMORAN.N", "is a language file"},
      {"VELMORAN.DB", ""},
      {"private.txt", "is the web page's file of private names"},
      {"C:\\BBS\\DATA\\STATFILE", "is the host's STATFILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FakePlatform fake;
    const std::string fault = FaultOf(fake, c.path);
    EXPECT_EQ(fault, *c.fault == '\0' ? "" : std::string("line 7 column 8: \"path\" ") + c.fault);
  }
}

// A database is opened only where one is or no file is: never a folder, a device or the name of
// a descriptor, nor an empty file (a file the run would take for a new database); and a name
// that leads to another of the run's files is that file.
TEST(HistoryPathTest, ThePathMustBeAFileWithContentOrANewName) {
  platform::FileError not_a_file{platform::DosError::kAccessDenied,
                                 {platform::Cause::Kind::kNotAFile, 0, "/proc/self/fd/1", 0, {}}};
  struct Case {
    const char* path;
    const char* fault;
  } const cases[] = {
      {"history.db", ""},
      {"folder", "is a folder"},
      {"/dev/null", "is not a regular file"},
      {"/dev/stdout", "is not a regular file"},
      {"empty.db", "is an empty file: a history is made only where no file is"},
      {"linked.db", "is one of parameter 2's bulletins"},
      {"hard.db", "is the configuration file, parameter 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FakePlatform fake;
    fake.files.files["history.db"] = "SQLite format 3";
    fake.files.files["empty.db"] = "";
    fake.files.folders.insert("folder");
    fake.files.not_regular.insert("/dev/null");
    fake.files.write_places.emplace("/dev/stdout", not_a_file);
    // The SysOp's link to the bulletin; a second name of the configuration file.
    fake.files.write_places.emplace("linked.db",
                                    platform::WritePlace{.path = "BULLET.E",
                                                         .kind = platform::WritePlace::Kind::kFile,
                                                         .size = 1604,
                                                         .device = 1,
                                                         .inode = 99});
    fake.files.files["KESTRA.CFG"] = std::string(1024, 'c');
    fake.files.write_places.emplace(
        "hard.db", platform::WritePlace{.path = "hard.db",
                                        .kind = platform::WritePlace::Kind::kFile,
                                        .size = 1024,
                                        .device = 1,
                                        .inode = std::hash<std::string>{}("KESTRA.CFG")});
    const std::string fault = FaultOf(fake, c.path);
    EXPECT_EQ(fault, *c.fault == '\0' ? "" : std::string("line 7 column 8: \"path\" ") + c.fault);
  }
}

// The place the history is opened at: its folder made when only that is missing, the path with
// the links followed, and a path or journal the run does not follow stopping the run with the
// system's cause.
TEST(HistoryPathTest, TheHistoryIsPlacedWithItsFolderMadeAndNoLinkLeftToFollow) {
  const platform::FileError refused{
      platform::DosError::kAccessDenied,
      {platform::Cause::Kind::kLinkNotFollowed, 0, "/srv/bbs/hist", 0, "mallory"}};
  {
    SCOPED_TRACE("a new history whose folder is missing");
    FakePlatform fake;
    fake.files.missing_folders.insert("C:\\BBS\\HIST");
    dosenv::Dos dos{fake.services};
    EXPECT_EQ(PlaceHistory(dos, {.path = "C:\\BBS\\HIST\\H.DB"}), "C:\\BBS\\HIST\\H.DB");
    EXPECT_EQ(fake.files.made_folders,
              (std::vector<std::pair<std::string, bool>>{{"C:\\BBS\\HIST", false}}));
  }
  {
    SCOPED_TRACE("the SysOp's link followed");
    FakePlatform fake;
    fake.files.write_places.emplace("h.db", platform::WritePlace{.path = "/var/lib/velmoran/h.db"});
    dosenv::Dos dos{fake.services};
    EXPECT_EQ(PlaceHistory(dos, {.path = "h.db"}), "/var/lib/velmoran/h.db");
    EXPECT_TRUE(fake.files.made_folders.empty());
  }
  for (const char* refused_name : {"hist/h.db", "hist/h.db-journal"}) {
    SCOPED_TRACE(refused_name);
    FakePlatform fake;
    fake.files.write_places.emplace(refused_name, refused);
    dosenv::Dos dos{fake.services};
    try {
      (void)PlaceHistory(dos, {.path = "hist/h.db"});
      ADD_FAILURE() << "no stop";
    } catch (const dosenv::Stop& stop) {
      EXPECT_EQ(stop.kind, dosenv::StopKind::kHistoryNotOpened);
      EXPECT_EQ(stop.file, "hist/h.db");
      ASSERT_TRUE(stop.cause.has_value());
      EXPECT_EQ(stop.cause->cause.kind, platform::Cause::Kind::kLinkNotFollowed);
      EXPECT_EQ(stop.cause->cause.account, "mallory");
    }
  }
  {
    SCOPED_TRACE("a folder that cannot be made");
    FakePlatform fake;
    fake.files.missing_folders.insert("hist");
    fake.files.make_folder_errors.emplace("hist", support::SystemError(EACCES, "hist"));
    dosenv::Dos dos{fake.services};
    try {
      (void)PlaceHistory(dos, {.path = "hist/h.db"});
      ADD_FAILURE() << "no stop";
    } catch (const dosenv::Stop& stop) {
      EXPECT_EQ(stop.kind, dosenv::StopKind::kHistoryNotOpened);
      ASSERT_TRUE(stop.cause.has_value());
      EXPECT_EQ(stop.cause->cause.system_error, EACCES);
    }
  }
}

}  // namespace
}  // namespace input
