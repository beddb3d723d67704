// SPDX-License-Identifier: MIT
// PosixFileSystem on real folders in one process: name mapping and case-insensitive lookup,
// open errors, reading a growing file, the replace-on-close create (also run as another user,
// among links and groups of others), and the directory search.
#include "platform/posix_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/files.h"
#include "support/platform_values.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

using support::MakeFolder;
using support::NamesIn;
using support::PermissionsOf;
using support::ReadAll;
using support::ReadFile;
using support::TempFolder;
using support::WriteFile;

bool WriteText(File& file, std::string_view text) { return file.Write(support::Bytes(text)).ok(); }

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A name that cannot be opened or created, and what the layer must say of it.
struct FailedAttempt {
  std::string path;
  DosError code;
  Cause::Kind kind;
  int system_error;
  std::string cause_path;
};

void ExpectFailure(const Result<Opened>& attempt, const FailedAttempt& expected) {
  ASSERT_FALSE(attempt);
  EXPECT_EQ(attempt.error().code, expected.code);
  EXPECT_EQ(attempt.error().cause.kind, expected.kind);
  EXPECT_EQ(attempt.error().cause.system_error, expected.system_error);
  EXPECT_EQ(attempt.error().cause.path, expected.cause_path);
}

class PosixFilesTest : public ::testing::Test {
 protected:
  PosixFilesTest() : files_(support::DriveTable({{"VELMORAN_DRIVE_C", folder_.path()}})) {}

  TempFolder folder_;
  PosixFileSystem files_;
};

TEST_F(PosixFilesTest, OpenMapsTheDriveAndFindsNamesWithoutRegardToCase) {
  MakeFolder(folder_ / "Bbs");
  WriteFile(folder_ / "Bbs/Users.Dat", "user records");
  MakeFolder(folder_ / "Bbs/Data");

  struct Case {
    const char* path;
    std::optional<DosError> dos_error;  // nullopt: opened
  };
  const Case cases[] = {
      {"C:\\BBS\\USERS.DAT", std::nullopt},
      {"c:bbs\\users.dat", std::nullopt},
      {"C:\\bbs\\USERS.dat", std::nullopt},
      {"C:\\BBS\\MISSING.DAT", DosError::kFileNotFound},
      {"C:\\NOPE\\USERS.DAT", DosError::kPathNotFound},
      {"C:\\BBS\\USERS.DAT\\X", DosError::kPathNotFound},
      {"D:\\BBS\\USERS.DAT", DosError::kPathNotFound},  // a drive without mapping
      {"C:\\BBS\\DATA", DosError::kAccessDenied},       // a folder is no file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Result<Opened> attempt = files_.Open(c.path, support::kReadDenyNone);
    EXPECT_EQ(support::ErrorOf(attempt), c.dos_error);
    EXPECT_EQ(support::FileOf(attempt) != nullptr, !c.dos_error.has_value());
    if (support::FileOf(attempt)) {
      EXPECT_EQ(ReadAll(*support::FileOf(attempt)), "user records");
    }
  }
  // A native Linux path works as it is.
  EXPECT_EQ(support::ErrorOf(files_.Open(folder_ / "Bbs/Users.Dat", support::kReadDenyNone)),
            std::nullopt);
}

TEST_F(PosixFilesTest, AFailedOpenSaysWhatTheSystemReportedAndThePathItTried) {
  MakeFolder(folder_ / "Bbs");
  WriteFile(folder_ / "Bbs/Users.Dat", "user records");
  MakeFolder(folder_ / "Bbs/Data");
  ASSERT_EQ(mkfifo((folder_ / "Bbs/PIPE").c_str(), 0644), 0);
  using Kind = Cause::Kind;
  const FailedAttempt cases[] = {
      {"C:\\BBS\\MISSING.DAT", DosError::kFileNotFound, Kind::kSystemError, ENOENT,
       folder_ / "Bbs/MISSING.DAT"},
      {"C:\\NOPE\\USERS.DAT", DosError::kPathNotFound, Kind::kSystemError, ENOENT,
       folder_ / "NOPE/USERS.DAT"},
      {"C:\\BBS\\USERS.DAT\\X", DosError::kPathNotFound, Kind::kSystemError, ENOTDIR,
       folder_ / "Bbs/Users.Dat/X"},
      {"d:\\BBS\\USERS.DAT", DosError::kPathNotFound, Kind::kUnmappedDrive, 0,
       "d:\\BBS\\USERS.DAT"},
      {"C:\\BBS\\DATA", DosError::kAccessDenied, Kind::kSystemError, EISDIR, folder_ / "Bbs/Data"},
      {"C:\\BBS\\PIPE", DosError::kAccessDenied, Kind::kNotAFile, 0, folder_ / "Bbs/PIPE"},
      {std::string("C:\\BBS\0\\USERS.DAT", 15), DosError::kGeneralFailure, Kind::kNulInName, 0,
       std::string("C:\\BBS\0\\USERS.DAT", 15)},
  };
  for (const FailedAttempt& c : cases) {
    SCOPED_TRACE(c.cause_path);
    const Result<Opened> attempt = files_.Open(c.path, support::kReadDenyNone);
    ExpectFailure(attempt, c);
    EXPECT_EQ(support::FailureOf(attempt).value().IsNotFound(),
              c.code == DosError::kFileNotFound || c.code == DosError::kPathNotFound);
  }
}

TEST_F(PosixFilesTest, AnOpenHonoursTheAccessAndSharingItIsGiven) {
  WriteFile(folder_ / "USERS.DAT", "records");
  WriteFile(folder_ / "BULLET.E", "old");
  // Read access only: a write, or a sharing that needs a write lock, is refused.
  for (const OpenMode mode : {OpenMode{Access::kReadWrite, Sharing::kDenyNone},
                              OpenMode{Access::kReadOnly, Sharing::kDenyRead}}) {
    EXPECT_EQ(support::ErrorOf(files_.Open("C:\\USERS.DAT", mode)), DosError::kInvalidAccess);
  }
  EXPECT_EQ(support::ErrorOf(files_.Create("C:\\BULLET.E", support::kReadDenyNone)),
            DosError::kInvalidAccess);
  // Deny write holds a read lock: a create (a writer) is refused while the file is open.
  Result<Opened> reader =
      files_.Open("C:\\BULLET.E", OpenMode{Access::kReadOnly, Sharing::kDenyWrite});
  ASSERT_NE(support::FileOf(reader), nullptr);
  const Result<Opened> refused = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
  ASSERT_NE(support::HeldOf(refused), nullptr);
  EXPECT_EQ(support::HeldOf(refused)->path, folder_ / "BULLET.E");
  ASSERT_TRUE(support::FileOf(reader)->Close());
  // A create with deny none holds nothing: a second writer may come in meanwhile.
  Result<Opened> first =
      files_.Create("C:\\BULLET.E", OpenMode{Access::kWriteOnly, Sharing::kDenyNone});
  ASSERT_NE(support::FileOf(first), nullptr);
  Result<Opened> second = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
  EXPECT_NE(support::FileOf(second), nullptr);
  // Deny read/write holds a write lock: not even a deny-none reader gets in.
  support::Drop(second);
  support::Drop(first);
  Result<Opened> exclusive =
      files_.Create("C:\\BULLET.E", OpenMode{Access::kReadWrite, Sharing::kDenyReadWrite});
  ASSERT_NE(support::FileOf(exclusive), nullptr);
  EXPECT_NE(support::HeldOf(files_.Open("C:\\BULLET.E", support::kReadDenyNone)), nullptr);
}

TEST_F(PosixFilesTest, AReadErrorIsAFailureWithItsCauseNotTheEndOfTheFile) {
  // The kernel answers a read of this process's own memory at address 0 with EIO.
  Result<Opened> opened = files_.Open("/proc/self/mem", support::kReadDenyNone);
  ASSERT_NE(support::FileOf(opened), nullptr);
  std::uint8_t buffer[16];
  const Result<std::size_t> read = support::FileOf(opened)->Read(buffer);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().code, DosError::kReadFault);
  EXPECT_EQ(read.error().cause.system_error, EIO);
  EXPECT_EQ(read.error().cause.path, "/proc/self/mem");
}

TEST_F(PosixFilesTest, CaseLookupTakesTheFirstNameInByteOrderAndKeepsNewNamesAsGiven) {
  WriteFile(folder_ / "abc", "lower");
  WriteFile(folder_ / "ABC", "upper");
  EXPECT_EQ(*files_.LinuxPathOf("C:\\Abc"), folder_ / "ABC");
  EXPECT_EQ(*files_.LinuxPathOf("C:\\abc"), folder_ / "abc");  // an exact name wins
  EXPECT_EQ(*files_.LinuxPathOf("C:\\New\\Name.E"), folder_ / "New/Name.E");
  const Result<std::string> unmapped = files_.LinuxPathOf("d:\\Abc");
  ASSERT_FALSE(unmapped);
  EXPECT_EQ(unmapped.error().code, DosError::kPathNotFound);
  EXPECT_EQ(unmapped.error().cause.kind, Cause::Kind::kUnmappedDrive);
  EXPECT_EQ(unmapped.error().cause.drive, 'D');
}

// Two names of one file have one key, whether its folders are there or not: a folder made
// later is found case-blind, as the file is. Folders on the disk keep their own names.
TEST_F(PosixFilesTest, SameFileKeyTellsNamesOfOneFileWhereverTheirFoldersAreMissing) {
  MakeFolder(folder_ / "Bbs");
  MakeFolder(folder_ / "abc");
  MakeFolder(folder_ / "ABC");
  WriteFile(folder_ / "Bbs/Users.Dat", "user records");
  struct Case {
    std::string a;
    std::string b;
    bool same;
  };
  const Case cases[] = {
      {"C:\\BBS\\TOP", folder_ / "Bbs/top", true},
      {"C:\\NODIR\\BULL", "c:/nodir/bull", true},
      {folder_ / "nodir/bull", "C:\\NODIR\\BULL", true},
      {"C:\\Bbs\\New\\Top", "c:\\bbs\\NEW\\TOP", true},
      {"C:\\NODIR\\SUB\\..\\BULL", "c:\\nodir\\bull", true},
      {"C:\\BBS\\TOP\\X\\BULL", "c:\\bbs\\top\\x\\bull", true},
      {"C:\\BBS\\USERS.DAT", folder_ / "Bbs/users.dat", true},  // a file there, in its case
      {"C:\\BBS\\USERS.DAT\\..\\TOP", "c:\\bbs\\top", true},
      {"C:\\NODIR\\BULL", "C:\\NODIR\\BULL2", false},
      {"C:\\NODIR\\BULL", "C:\\OTHER\\BULL", false},
      {"C:\\abc\\TOP", "C:\\ABC\\TOP", false},  // two folders, each with its exact name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " and " + c.b);
    const std::optional<std::string> a = files_.SameFileKey(c.a);
    const std::optional<std::string> b = files_.SameFileKey(c.b);
    ASSERT_TRUE(a.has_value());
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(*a == *b, c.same) << *a << " and " << *b;
  }
  EXPECT_EQ(files_.SameFileKey("D:\\TOP"), std::nullopt);  // a drive without mapping
}

TEST_F(PosixFilesTest, LongPathsAreNotCut) {
  std::string dos_path = "C:";
  std::string linux_folder = folder_.path();
  for (int level = 0; level < 8; ++level) {
    dos_path += "\\SUBFOLDER" + std::to_string(level);
    linux_folder += "/subfolder" + std::to_string(level);
    MakeFolder(linux_folder);
  }
  dos_path += "\\BULLET.E";
  ASSERT_GT(dos_path.size(), 79U);
  WriteFile(linux_folder + "/BULLET.E", "old");
  // Cut at 79 characters this would name a different (new) file.
  Result<Opened> created = files_.Create(dos_path, support::kReadWriteDenyWrite);
  ASSERT_NE(support::FileOf(created), nullptr);
  ASSERT_TRUE(WriteText(*support::FileOf(created), "new"));
  ASSERT_TRUE(support::FileOf(created)->Close());
  EXPECT_EQ(ReadFile(linux_folder + "/BULLET.E"), "new");
  EXPECT_EQ(NamesIn(linux_folder), std::vector<std::string>{"BULLET.E"});
}

TEST_F(PosixFilesTest, ReadFollowsAFileThatGrowsWhileItIsRead) {
  WriteFile(folder_ / "USERS.DAT", "0123456789");
  Result<Opened> opened = files_.Open("C:\\USERS.DAT", support::kReadDenyNone);
  ASSERT_NE(support::FileOf(opened), nullptr);
  std::uint8_t buffer[16];
  EXPECT_EQ(*support::FileOf(opened)->Read(std::span(buffer, 4)), 4U);
  EXPECT_FALSE(support::FileOf(opened)->AtEnd());
  EXPECT_EQ(*support::FileOf(opened)->Read(buffer), 6U);
  EXPECT_TRUE(support::FileOf(opened)->AtEnd());
  EXPECT_EQ(*support::FileOf(opened)->Read(buffer), 0U);

  WriteFile(folder_ / "USERS.DAT", "0123456789ab");  // the host adds a record meanwhile
  EXPECT_FALSE(support::FileOf(opened)->AtEnd());
  EXPECT_EQ(*support::FileOf(opened)->Read(buffer), 2U);
  EXPECT_EQ(buffer[0], 'a');
  EXPECT_FALSE(support::FileOf(opened)->Write(std::span(buffer, 1)));  // opened for reading only
  EXPECT_TRUE(support::FileOf(opened)->Close());
}

TEST_F(PosixFilesTest, CreateReplacesTheOldFileWholeOnCloseAndKeepsItsPermissions) {
  WriteFile(folder_ / "BULLET.E", std::string(3000, 'o'), 0640);
  Result<Opened> created = files_.Create("C:\\bullet.e", support::kReadWriteDenyWrite);
  ASSERT_NE(support::FileOf(created), nullptr);
  ASSERT_TRUE(WriteText(*support::FileOf(created), "new "));
  ASSERT_TRUE(WriteText(*support::FileOf(created), "bulletin"));
  // Until Close a reader still sees the old bulletin, whole.
  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), std::string(3000, 'o'));
  ASSERT_TRUE(support::FileOf(created)->Close());
  EXPECT_FALSE(support::FileOf(created)->Close());

  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), "new bulletin");
  EXPECT_EQ(PermissionsOf(folder_ / "BULLET.E"), 0640U);
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"BULLET.E"});
}

// Close in its steps, as a publication of several files takes them: nothing is in place before
// Replace, which puts the content with its permission bits in place; the folder to sync is the
// link's target's.
TEST_F(PosixFilesTest, CloseInStepsPutsTheFileInPlaceOnlyAtReplace) {
  MakeFolder(folder_ / "real");
  WriteFile(folder_ / "real/bulletin.e", "old", 0640);
  ASSERT_EQ(symlink("real/bulletin.e", (folder_ / "BULLET.E").c_str()), 0);
  Result<Opened> created = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
  ASSERT_NE(support::FileOf(created), nullptr);
  File& file = *support::FileOf(created);
  ASSERT_TRUE(WriteText(file, "new"));
  ASSERT_TRUE(file.Complete());
  ASSERT_TRUE(file.Sync());
  EXPECT_EQ(ReadFile(folder_ / "real/bulletin.e"), "old");
  EXPECT_EQ(file.Folder(), folder_ / "real");
  ASSERT_TRUE(file.Replace());
  EXPECT_EQ(ReadFile(folder_ / "real/bulletin.e"), "new");
  EXPECT_EQ(PermissionsOf(folder_ / "real/bulletin.e"), 0640U);
  EXPECT_EQ(NamesIn(folder_ / "real"), std::vector<std::string>{"bulletin.e"});
  EXPECT_FALSE(file.Replace());
  files_.SyncFolder(file.Folder());
}

// Set-user-ID, set-group-ID and sticky bits on the old file are someone's choice the run must
// not publish: on a planted bulletin they would make a set-id file of the run's user. Nor is a
// file the run writes ever one that anybody may write.
TEST_F(PosixFilesTest, OnlyThePermissionBitsCarryOverAndNeverTheOneForOthersToWrite) {
  struct Case {
    mode_t old_mode;
    mode_t new_mode;
  };
  const Case cases[] = {{06777, 0775}, {04755, 0755}, {02640, 0640}, {01666, 0664},
                        {0604, 0604},  {0666, 0664},  {0660, 0660}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old_mode);
    WriteFile(folder_ / "BULLET.E", "old", c.old_mode);
    ASSERT_EQ(PermissionsOf(folder_ / "BULLET.E"), c.old_mode);
    Result<Opened> created = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
    ASSERT_NE(support::FileOf(created), nullptr);
    ASSERT_TRUE(support::FileOf(created)->Close());
    EXPECT_EQ(PermissionsOf(folder_ / "BULLET.E"), c.new_mode);
  }
}

// A new file is never one that group or others may write, whatever the umask lets through.
TEST_F(PosixFilesTest, CreateOfANewNameUsesTheUmaskAndAnUnwrittenCreateLeavesAnEmptyFile) {
  struct Case {
    mode_t umask;
    mode_t mode;
  };
  const Case cases[] = {{027, 0640}, {0, 0644}, {002, 0644}, {077, 0600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
    std::remove((folder_ / "BULLET.GRE").c_str());
    const mode_t old_umask = umask(c.umask);
    Result<Opened> created = files_.Create("C:\\BULLET.GRE", support::kReadWriteDenyWrite);
    umask(old_umask);
    ASSERT_NE(support::FileOf(created), nullptr);
    EXPECT_FALSE(Contains(NamesIn(folder_.path()), "BULLET.GRE"));  // not before Close
    ASSERT_TRUE(support::FileOf(created)->Close());
    EXPECT_EQ(ReadFile(folder_ / "BULLET.GRE"), "");
    EXPECT_EQ(PermissionsOf(folder_ / "BULLET.GRE"), c.mode);
    EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"BULLET.GRE"});
  }
}

// A web page's file: a web server reads it, nobody but its owner writes it, whatever the umask
// and whatever bits the old file had.
TEST_F(PosixFilesTest, AFileForThePublicIsPutInPlaceWithMode0644) {
  struct Case {
    mode_t umask;
    std::optional<mode_t> old_mode;  // nullopt: a new name
  };
  const Case cases[] = {{0, std::nullopt}, {077, std::nullopt}, {022, 0600},
                        {0, 0666},         {027, 0640},         {0, 06777}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "umask " << std::oct << c.umask << " old " << c.old_mode.value_or(0));
    const std::string page = folder_ / "index.html";
    std::remove(page.c_str());
    if (c.old_mode) WriteFile(page, "old", *c.old_mode);
    const mode_t old_umask = umask(c.umask);
    Result<Opened> created = files_.Create("C:\\index.html", support::kReadWriteDenyWrite);
    umask(old_umask);
    ASSERT_NE(support::FileOf(created), nullptr);
    support::FileOf(created)->MarkForThePublic();
    ASSERT_TRUE(WriteText(*support::FileOf(created), "page"));
    ASSERT_TRUE(support::FileOf(created)->Close());
    EXPECT_EQ(ReadFile(page), "page");
    EXPECT_EQ(PermissionsOf(page), 0644U);
  }
}

TEST_F(PosixFilesTest, AFileDroppedWithoutCloseLeavesTheOldFileAndNoTemporaryFile) {
  WriteFile(folder_ / "BULLET.E", "old bulletin");
  {
    Result<Opened> created = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
    ASSERT_NE(support::FileOf(created), nullptr);
    ASSERT_TRUE(WriteText(*support::FileOf(created), "half a bul"));
  }
  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), "old bulletin");
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"BULLET.E"});
}

TEST_F(PosixFilesTest, CreateRefusesReadOnlyFilesFoldersAndMissingPlaces) {
  WriteFile(folder_ / "LOCKED.E", "kept", 0444);  // root could write it: the bits decide
  MakeFolder(folder_ / "BULLET.GRE");
  struct Case {
    const char* path;
    DosError dos_error;
  };
  const Case cases[] = {
      {"C:\\LOCKED.E", DosError::kAccessDenied},
      {"C:\\BULLET.GRE", DosError::kAccessDenied},
      {"C:\\NOPE\\BULLET.E", DosError::kPathNotFound},
      {"D:\\BULLET.E", DosError::kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Result<Opened> attempt = files_.Create(c.path, support::kReadWriteDenyWrite);
    ASSERT_FALSE(attempt);
    EXPECT_EQ(attempt.error().code, c.dos_error);
  }
  EXPECT_EQ(ReadFile(folder_ / "LOCKED.E"), "kept");
  EXPECT_EQ(NamesIn(folder_.path()), (std::vector<std::string>{"BULLET.GRE", "LOCKED.E"}));
}

TEST_F(PosixFilesTest, AFailedCreateSaysWhyAndWhere) {
  WriteFile(folder_ / "LOCKED.E", "kept", 0444);
  MakeFolder(folder_ / "BULLET.GRE");
  using Kind = Cause::Kind;
  const FailedAttempt cases[] = {
      {"C:\\LOCKED.E", DosError::kAccessDenied, Kind::kReadOnly, 0, folder_ / "LOCKED.E"},
      {"C:\\BULLET.GRE", DosError::kAccessDenied, Kind::kSystemError, EISDIR,
       folder_ / "BULLET.GRE"},
      // The temporary file could not be made: the folder is named, not the temporary name.
      {"C:\\NOPE\\BULLET.E", DosError::kPathNotFound, Kind::kSystemError, ENOENT, folder_ / "NOPE"},
      {"C:\\LOCKED.E\\BULLET.E", DosError::kPathNotFound, Kind::kSystemError, ENOTDIR,
       folder_ / "LOCKED.E/BULLET.E"},
      {"X:\\BULLET.E", DosError::kPathNotFound, Kind::kUnmappedDrive, 0, "X:\\BULLET.E"},
      {std::string("C:\\B\0\\BULLET.E", 13), DosError::kGeneralFailure, Kind::kNulInName, 0,
       std::string("C:\\B\0\\BULLET.E", 13)},
  };
  for (const FailedAttempt& c : cases) {
    SCOPED_TRACE(c.cause_path);
    ExpectFailure(files_.Create(c.path, support::kReadWriteDenyWrite), c);
  }
  EXPECT_EQ(NamesIn(folder_.path()), (std::vector<std::string>{"BULLET.GRE", "LOCKED.E"}));
}

TEST_F(PosixFilesTest, ASymbolicLinkIsReplacedAtItsTargetAndStaysALink) {
  MakeFolder(folder_ / "real");
  WriteFile(folder_ / "real/bulletin.e", "old", 0600);
  ASSERT_EQ(symlink("real/bulletin.e", (folder_ / "BULLET.E").c_str()), 0);
  ASSERT_EQ(symlink("real/hop", (folder_ / "BULLET.GRE").c_str()), 0);  // a chain of two
  ASSERT_EQ(symlink("bulletin.gre", (folder_ / "real/hop").c_str()), 0);
  WriteFile(folder_ / "real/bulletin.gre", "old");

  for (const char* name : {"C:\\BULLET.E", "C:\\BULLET.GRE"}) {
    SCOPED_TRACE(name);
    Result<Opened> created = files_.Create(name, support::kReadWriteDenyWrite);
    ASSERT_NE(support::FileOf(created), nullptr);
    ASSERT_TRUE(WriteText(*support::FileOf(created), "new"));
    ASSERT_TRUE(support::FileOf(created)->Close());
  }
  struct stat st {};
  ASSERT_EQ(lstat((folder_ / "BULLET.E").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(folder_ / "real/bulletin.e"), "new");
  EXPECT_EQ(PermissionsOf(folder_ / "real/bulletin.e"), 0600U);
  EXPECT_EQ(ReadFile(folder_ / "real/bulletin.gre"), "new");
  EXPECT_EQ(NamesIn(folder_.path()), (std::vector<std::string>{"BULLET.E", "BULLET.GRE", "real"}));
  EXPECT_EQ(NamesIn(folder_ / "real"),
            (std::vector<std::string>{"bulletin.e", "bulletin.gre", "hop"}));
}

// A link to nothing would have the run create a file wherever the link's maker chose.
TEST_F(PosixFilesTest, ALinkThatPointsNowhereIsRefusedAndCreatesNothing) {
  MakeFolder(folder_ / "real");
  ASSERT_EQ(symlink("real/new.gre", (folder_ / "BULLET.GRE").c_str()), 0);
  ASSERT_EQ(symlink("real/hop", (folder_ / "BULLET.E").c_str()), 0);
  ASSERT_EQ(symlink("../nowhere/new.e", (folder_ / "real/hop").c_str()), 0);
  ASSERT_EQ(symlink("BULLET.N", (folder_ / "BULLET.N").c_str()), 0);
  using Kind = Cause::Kind;
  const FailedAttempt cases[] = {
      {"C:\\BULLET.GRE", DosError::kAccessDenied, Kind::kDanglingLink, 0, folder_ / "BULLET.GRE"},
      // The chain's last link is named: it is the one that points nowhere.
      {"C:\\BULLET.E", DosError::kAccessDenied, Kind::kDanglingLink, 0, folder_ / "real/hop"},
      {"C:\\BULLET.N", DosError::kGeneralFailure, Kind::kSystemError, ELOOP, folder_ / "BULLET.N"},
  };
  for (const FailedAttempt& c : cases) {
    SCOPED_TRACE(c.path);
    ExpectFailure(files_.Create(c.path, support::kReadWriteDenyWrite), c);
  }
  EXPECT_EQ(NamesIn(folder_.path()),
            (std::vector<std::string>{"BULLET.E", "BULLET.GRE", "BULLET.N", "real"}));
  EXPECT_EQ(NamesIn(folder_ / "real"), std::vector<std::string>{"hop"});
}

// Only a regular file, a new name, or what the create reports itself passes the look before a
// create that must not write anywhere else.
TEST_F(PosixFilesTest, TheLookBeforeACreateRefusesDevicesAndTheNamesOfDescriptors) {
  WriteFile(folder_ / "figures.json", "old");
  MakeFolder(folder_ / "web");
  ASSERT_EQ(symlink("figures.json", (folder_ / "to-file").c_str()), 0);
  ASSERT_EQ(symlink("new.json", (folder_ / "to-new").c_str()), 0);  // dangling
  ASSERT_EQ(symlink("/dev/null", (folder_ / "to-null").c_str()), 0);
  ASSERT_EQ(symlink("/dev/stdout", (folder_ / "to-stdout").c_str()), 0);
  ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string refused;  // the cause's path; empty: passes
  } const cases[] = {
      {"C:\\FIGURES.JSON", ""},
      {"C:\\NEW.JSON", ""},
      {"C:\\TO-FILE", ""},
      {"C:\\TO-NEW", ""},
      {"C:\\WEB", ""},             // the create says "is a folder"
      {"C:\\NOPE\\NEW.JSON", ""},  // the create says "path not found"
      {"X:\\NEW.JSON", ""},        // the create says the drive has no mapping
      {"/dev/null", "/dev/null"},
      {"C:\\TO-NULL", "/dev/null"},
      {"C:\\FIFO", folder_ / "fifo"},
      {"/dev/stdout", "/proc/self/fd/1"},
      {"C:\\TO-STDOUT", "/proc/self/fd/1"},
      {"/proc/self/fd/0", "/proc/self/fd/0"},
      {"/proc/self/environ", "/proc/self/environ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Result<void> checked = files_.CheckRegularTarget(c.path);
    if (c.refused.empty()) {
      EXPECT_TRUE(checked) << checked.error().cause.path;
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().code, DosError::kAccessDenied);
      EXPECT_EQ(checked.error().cause.kind, Cause::Kind::kNotAFile);
      EXPECT_EQ(checked.error().cause.path, c.refused);
    }
  }
  EXPECT_EQ(ReadFile(folder_ / "figures.json"), "old");
}

// The place a writer that opens by path (the history's SQLite) is given: what stands there, and
// the path with every link the run may follow replaced by its target.
TEST_F(PosixFilesTest, TheWritePlaceSaysWhatStandsThereWithNoLinkLeftOnThePath) {
  WriteFile(folder_ / "data/history.db", "12345");
  WriteFile(folder_ / "data/empty.db", "");
  MakeFolder(folder_ / "data/folder");
  ASSERT_EQ(mkfifo((folder_ / "data/fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("data", (folder_ / "to-data").c_str()), 0);
  ASSERT_EQ(symlink("history.db", (folder_ / "data/to-history").c_str()), 0);
  ASSERT_EQ(symlink("gone.db", (folder_ / "data/to-nothing").c_str()), 0);
  ASSERT_EQ(symlink("/dev/stdout", (folder_ / "to-stdout").c_str()), 0);
  using Kind = WritePlace::Kind;
  struct Case {
    std::string path;
    Kind kind;
    std::uint64_t size;
    std::string place;  // the path found; empty: refused, with `cause` and `refused` named
    Cause::Kind cause = Cause::Kind::kNone;
    std::string refused = "";
  };
  const std::string data = folder_ / "data";
  const Case cases[] = {
      {"C:\\DATA\\HISTORY.DB", Kind::kFile, 5, data + "/history.db"},
      {"C:\\DATA\\EMPTY.DB", Kind::kFile, 0, data + "/empty.db"},
      {"C:\\DATA\\NEW.DB", Kind::kNothing, 0, data + "/NEW.DB"},
      {"C:\\DATA\\FOLDER", Kind::kFolder, 0, data + "/folder"},
      {"C:\\DATA\\FIFO", Kind::kOther, 0, data + "/fifo"},
      {"/dev/null", Kind::kOther, 0, "/dev/null"},
      {data + "/history.db", Kind::kFile, 5, data + "/history.db"},
      // Links the run's own user made are followed, and the place holds none of them.
      {"C:\\TO-DATA\\HISTORY.DB", Kind::kFile, 5, data + "/history.db"},
      {"C:\\TO-DATA\\TO-HISTORY", Kind::kFile, 5, data + "/history.db"},
      {"C:\\TO-DATA\\NEW.DB", Kind::kNothing, 0, data + "/NEW.DB"},
      {"C:\\DATA\\TO-NOTHING", Kind::kNothing, 0, "", Cause::Kind::kDanglingLink,
       data + "/to-nothing"},
      {"/dev/stdout", Kind::kNothing, 0, "", Cause::Kind::kNotAFile, "/proc/self/fd/1"},
      {"C:\\TO-STDOUT", Kind::kNothing, 0, "", Cause::Kind::kNotAFile, "/proc/self/fd/1"},
      {"C:\\NOPE\\NEW.DB", Kind::kNothing, 0, "", Cause::Kind::kSystemError, folder_ / "NOPE"},
      {"X:\\NEW.DB", Kind::kNothing, 0, "", Cause::Kind::kUnmappedDrive, "X:\\NEW.DB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Result<WritePlace> place = files_.FindWritePlace(c.path);
    if (c.place.empty()) {
      ASSERT_FALSE(place) << place->path;
      EXPECT_EQ(place.error().cause.kind, c.cause);
      EXPECT_EQ(place.error().cause.path, c.refused);
      continue;
    }
    ASSERT_TRUE(place) << place.error().cause.path;
    EXPECT_EQ(place->path, c.place);
    EXPECT_EQ(place->kind, c.kind);
    EXPECT_EQ(place->size, c.size);
  }
  // Two names of one file are the same file.
  const Result<WritePlace> direct = files_.FindWritePlace("C:\\DATA\\HISTORY.DB");
  const Result<WritePlace> linked = files_.FindWritePlace("C:\\TO-DATA\\TO-HISTORY");
  ASSERT_TRUE(direct && linked);
  EXPECT_EQ(direct->inode, linked->inode);
  EXPECT_EQ(direct->device, linked->device);
}

// The web folder and the history's: a DOS name is mapped like a bulletin's, a new folder is
// never one that others may write whatever the umask, and the web page's is readable by all.
TEST_F(PosixFilesTest, MakeFolderMapsTheDriveAndGivesTheFolderItsMode) {
  struct Case {
    const char* name;
    bool for_the_public;
    mode_t umask;
    mode_t mode;
  };
  const Case cases[] = {
      {"C:\\WEB", true, 0, 0755},        {"C:\\WEB", true, 077, 0755},
      {"C:\\HISTORY", false, 0, 0775},   {"C:\\HISTORY", false, 027, 0750},
      {"C:\\HISTORY", false, 002, 0775},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " umask " << std::oct << c.umask);
    TempFolder drive;
    PosixFileSystem files(support::DriveTable({{"VELMORAN_DRIVE_C", drive.path()}}));
    const mode_t old_umask = umask(c.umask);
    const Result<void> made = files.MakeFolder(c.name, c.for_the_public);
    const Result<void> again = files.MakeFolder(c.name, c.for_the_public);
    umask(old_umask);
    EXPECT_TRUE(made);
    EXPECT_TRUE(again);  // there already
    const std::string folder = drive / (c.name + 3);
    EXPECT_EQ(PermissionsOf(folder), c.mode);
    EXPECT_EQ(NamesIn(drive.path()), std::vector<std::string>{c.name + 3});
  }
  // The current folder holds no folder named like the DOS path.
  EXPECT_FALSE(Contains(NamesIn("."), "C:\\WEB"));

  WriteFile(folder_ / "FILE", "");
  MakeFolder(folder_ / "real");
  ASSERT_EQ(symlink("real", (folder_ / "TO-REAL").c_str()), 0);
  ASSERT_EQ(symlink("gone", (folder_ / "TO-GONE").c_str()), 0);
  struct Refusal {
    const char* name;
    Cause::Kind kind;
    int system_error;
    std::string path;
  } const refusals[] = {
      {"C:\\FILE", Cause::Kind::kSystemError, EEXIST, folder_ / "FILE"},
      {"C:\\NOPE\\WEB", Cause::Kind::kSystemError, ENOENT, folder_ / "NOPE"},
      // A link to nothing is not made a folder at its target.
      {"C:\\TO-GONE", Cause::Kind::kDanglingLink, 0, folder_ / "TO-GONE"},
      {"X:\\WEB", Cause::Kind::kUnmappedDrive, 0, "X:\\WEB"},
  };
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(c.name);
    const Result<void> made = files_.MakeFolder(c.name, true);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().cause.kind, c.kind);
    EXPECT_EQ(made.error().cause.system_error, c.system_error);
    EXPECT_EQ(made.error().cause.path, c.path);
  }
  EXPECT_TRUE(files_.MakeFolder("C:\\TO-REAL", true));  // the run's own link to a folder
  EXPECT_EQ(NamesIn(folder_.path()),
            (std::vector<std::string>{"FILE", "TO-GONE", "TO-REAL", "real"}));
}

TEST_F(PosixFilesTest, AFailedRenameLeavesWhatWasThereAndRemovesTheTemporaryFile) {
  WriteFile(folder_ / "BULLET.E", "old");
  Result<Opened> created = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
  ASSERT_NE(support::FileOf(created), nullptr);
  ASSERT_TRUE(WriteText(*support::FileOf(created), "new"));
  // Someone puts a folder where the bulletin was: the rename cannot replace it.
  ASSERT_EQ(unlink((folder_ / "BULLET.E").c_str()), 0);
  MakeFolder(folder_ / "BULLET.E");
  WriteFile(folder_ / "BULLET.E/inside", "x");
  EXPECT_FALSE(support::FileOf(created)->Close());
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"BULLET.E"});
  EXPECT_EQ(NamesIn(folder_ / "BULLET.E"), std::vector<std::string>{"inside"});
}

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// A replaced file is closed beside the run, and every one of them is closed once the file
// system is done, more than wait to be closed at once among them.
TEST_F(PosixFilesTest, EveryReplacedFileIsClosedOnceTheFileSystemIsDone) {
  WriteFile(folder_ / "BULLET.E", "night 0");
  const std::size_t before = OpenDescriptors();
  {
    PosixFileSystem files(support::DriveTable({{"VELMORAN_DRIVE_C", folder_.path()}}));
    for (int night = 1; night <= 300; ++night) {
      Result<Opened> created = files.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
      ASSERT_NE(support::FileOf(created), nullptr);
      ASSERT_TRUE(WriteText(*support::FileOf(created), "night " + std::to_string(night)));
      ASSERT_TRUE(support::FileOf(created)->Close());
    }
  }
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), "night 300");
}

// A pid that no process has: a child's, once it has been waited for.
pid_t GonePid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

void MakeOld(const std::string& path) {
  struct timespec times[2] = {};
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 120;  // two minutes ago
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(PosixFilesTest, ACreateFirstRemovesOldTemporaryFilesOfRunsThatAreGone) {
  const std::string gone = std::to_string(GonePid());
  const std::string own = std::to_string(getpid());
  MakeFolder(folder_ / "other");
  struct Leftover {
    std::string name;
    bool old;
    bool removed;
  };
  const Leftover leftovers[] = {
      {".velmoran-" + gone + "-0.tmp", true, true},
      {".velmoran-" + gone + "-0123456789abcdef.tmp", true, true},
      {".velmoran-" + gone + "-17.tmp", false, false},  // too young: maybe another namespace's
      {".velmoran-" + own + "-5.tmp", true, false},     // this process is alive
      {".velmoran-1-0.tmp", true, false},               // and so is init
      {".velmoran-" + gone + ".tmp", true, false},      // not of our naming
      {".velmoran-" + gone + "-x.tmp", true, false},
      {"velmoran-" + gone + "-0.tmp", true, false},
      {"other/.velmoran-" + gone + "-0.tmp", true, false},  // a folder this run does not write
  };
  for (const Leftover& l : leftovers) {
    WriteFile(folder_ / l.name, "half a bulletin");
    if (l.old) MakeOld(folder_ / l.name);
  }
  Result<Opened> created = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
  ASSERT_NE(support::FileOf(created), nullptr);
  ASSERT_TRUE(support::FileOf(created)->Close());
  for (const Leftover& l : leftovers) {
    SCOPED_TRACE(l.name);
    EXPECT_EQ(access((folder_ / l.name).c_str(), F_OK) != 0, l.removed);
  }
}

// A random source stuck on one value, as a NUL byte cut into a folder name once made every try
// land on the same existing file.
int StuckRandom(std::uint64_t& value) {
  value = 0xab;
  return 0;
}

TEST_F(PosixFilesTest, TemporaryNamesThatAllExistEndTheCreateInsteadOfLoopingForEver) {
  WriteFile(folder_ / (".velmoran-" + std::to_string(getpid()) + "-00000000000000ab.tmp"), "");
  WriteFile(folder_ / "BULLET.E", "old");
  internal::TempFiles stuck;
  stuck.random = StuckRandom;
  const Result<Opened> refused =
      internal::CreateWholeFile(folder_ / "BULLET.E", support::kReadWriteDenyWrite, stuck);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, DosError::kGeneralFailure);
  EXPECT_EQ(refused.error().cause.system_error, EEXIST);
  EXPECT_EQ(refused.error().cause.path, folder_.path());
  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), "old");
  // With the system's random source the next create finds a free name.
  Result<Opened> created = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
  ASSERT_NE(support::FileOf(created), nullptr);
  ASSERT_TRUE(WriteText(*support::FileOf(created), "new"));
  ASSERT_TRUE(support::FileOf(created)->Close());
  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), "new");
  EXPECT_EQ(NamesIn(folder_.path()).size(), 2U);
}

int FailingRandom(std::uint64_t&) { return EIO; }

TEST_F(PosixFilesTest, ARandomSourceThatFailsEndsTheCreateNamingTheFolder) {
  WriteFile(folder_ / "BULLET.E", "old");
  internal::TempFiles failing;
  failing.random = FailingRandom;
  ExpectFailure(
      internal::CreateWholeFile(folder_ / "BULLET.E", support::kReadWriteDenyWrite, failing),
      {"", DosError::kGeneralFailure, Cause::Kind::kSystemError, EIO, folder_.path()});
  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), "old");
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"BULLET.E"});
}

// The one temporary file in `folder` while a create is open, else "".
std::string TempNameIn(const std::string& folder) {
  std::string found;
  for (const std::string& name : NamesIn(folder)) {
    if (name.rfind(".velmoran-", 0) == 0) found = found.empty() ? name : "several";
  }
  return found;
}

bool IsRandomTempName(const std::string& name) {
  const std::string prefix = ".velmoran-" + std::to_string(getpid()) + "-";
  if (name.size() != prefix.size() + 16 + 4 || name.rfind(prefix, 0) != 0) return false;
  if (name.substr(name.size() - 4) != ".tmp") return false;
  const std::string random = name.substr(prefix.size(), 16);
  return random.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(PosixFilesTest, TemporaryNamesCannotBeForeseenSoPlantedNamesDoNotBlockTheCreate) {
  // Another user plants the names a pid and a serial number would give.
  for (int serial = 0; serial < 100; ++serial) {
    WriteFile(
        folder_ / (".velmoran-" + std::to_string(getpid()) + "-" + std::to_string(serial) + ".tmp"),
        "");
  }
  WriteFile(folder_ / "BULLET.E", "old");
  Result<Opened> created = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
  ASSERT_NE(support::FileOf(created), nullptr);
  ASSERT_TRUE(WriteText(*support::FileOf(created), "new"));
  ASSERT_TRUE(support::FileOf(created)->Close());
  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), "new");

  // Each temporary file has a name of its own.
  MakeFolder(folder_ / "clean");
  std::vector<std::string> temp_names;
  for (int run = 0; run < 2; ++run) {
    Result<Opened> again = files_.Create("C:\\CLEAN\\BULLET.E", support::kReadWriteDenyWrite);
    ASSERT_NE(support::FileOf(again), nullptr);
    temp_names.push_back(TempNameIn(folder_ / "clean"));
    ASSERT_TRUE(support::FileOf(again)->Close());
  }
  EXPECT_TRUE(IsRandomTempName(temp_names[0])) << temp_names[0];
  EXPECT_TRUE(IsRandomTempName(temp_names[1])) << temp_names[1];
  EXPECT_NE(temp_names[0], temp_names[1]);
  // Still a name of the program's own, whose leftovers a later run may remove.
  EXPECT_EQ(internal::PidOfTempName(temp_names[0]), getpid());
  EXPECT_EQ(NamesIn(folder_ / "clean"), std::vector<std::string>{"BULLET.E"});
}

TEST_F(PosixFilesTest, AWriteOverTheFileSizeLimitFailsWithItsCauseAndKeepsTheOldFile) {
  WriteFile(folder_ / "BULLET.E", "old bulletin");
  const int outcome = support::RunInChild([&] {
    // As the program runs: SIGXFSZ ignored, so that the limit is a write error.
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit { 1000, 1000 };
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    Result<Opened> created = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
    if (!support::FileOf(created)) return 11;
    const Result<void> written =
        support::FileOf(created)->Write(support::Bytes(std::string(1604, 'x')));
    if (written) return 12;
    const FileError& error = written.error();
    if (error.code != DosError::kWriteFault || error.cause.system_error != EFBIG) return 13;
    if (error.cause.path != folder_ / "BULLET.E") return 14;
    if (support::FileOf(created)->Close()) return 15;
    return 0;
  });
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), "old bulletin");
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"BULLET.E"});
}

// --- other users: links they planted, groups the run must keep ------------------------------

// Ids that no account of this machine has, so that causes show the numbers. The kernel needs no
// account to let a process or a file have them.
constexpr uid_t kRunUid = 1999990001;     // the user the run is started as
constexpr uid_t kOtherUid = 1999990002;   // another local user
constexpr uid_t kFolderUid = 1999990003;  // the owner of the shared folder
constexpr gid_t kRunGid = 1999990011;     // the run's own group
constexpr gid_t kSharedGid = 1999990012;  // the host's group, which the run's user is in
constexpr gid_t kOtherGid = 1999990013;   // a group the run's user is not in

const support::Identity kRunUser{kRunUid, kRunGid, {kSharedGid}};
const support::Identity kRoot{0, 0, {}};

// Why a test of other users cannot run here, or "" when it can.
std::string CannotActAsOtherUsers() {
  if (geteuid() != 0) return "needs root to give files other owners and to run as another user";
  for (const uid_t uid : {kRunUid, kOtherUid, kFolderUid}) {
    if (getpwuid(uid) != nullptr) return "uid " + std::to_string(uid) + " has an account here";
  }
  for (const gid_t gid : {kRunGid, kSharedGid, kOtherGid}) {
    if (getgrgid(gid) != nullptr) return "gid " + std::to_string(gid) + " has a name here";
  }
  return "";
}

std::string Describe(const FileError& error) {
  return "refused: code " + std::to_string(static_cast<int>(error.code)) + ", cause " +
         std::to_string(static_cast<int>(error.cause.kind)) + " " + error.cause.account + " " +
         error.cause.path;
}
std::string Refusal(Cause::Kind kind, std::string_view account, const std::string& path) {
  return Describe(FileError{DosError::kAccessDenied, {kind, 0, path, 0, std::string(account)}});
}

// One create of `name`, written and closed, as the child saw it.
std::string CreateAndWrite(PosixFileSystem& files, const std::string& name) {
  Result<Opened> created = files.Create(name, support::kReadWriteDenyWrite);
  if (!support::FileOf(created)) return Describe(support::FailureOf(created).value());
  Result<void> written = support::FileOf(created)->Write(support::Bytes("new"));
  if (written) written = support::FileOf(created)->Close();
  if (!written) return "not written: " + Describe(written.error());
  return "written";
}

void Own(const std::string& path, uid_t uid, gid_t gid = static_cast<gid_t>(-1)) {
  ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path << ": " << std::strerror(errno);
}

struct Link {
  const char* name;    // relative to the case's folder
  const char* target;  // as the link holds it
  uid_t owner;
};

// A folder that others may write (sticky, as /tmp), owned by `folder_owner`, holds the bulletin's
// name; the run's user has its own folder own/ with its file own/victim, another user his folder
// theirs/ with theirs/victim. Who made each link, and whose file it leads to, decide whether the
// run may follow it: a link of the run's user or of root always, another user's only to what is
// his own.
TEST_F(PosixFilesTest, ALinkIsFollowedOnlyWhenItsOwnerOrWhatItLeadsToMayBeTrusted) {
  if (const std::string why = CannotActAsOtherUsers(); !why.empty()) GTEST_SKIP() << why;
  using Kind = Cause::Kind;
  struct Case {
    const char* name;
    support::Identity run_as;
    uid_t folder_owner;
    std::vector<Link> links;
    const char* written = "own/victim";  // the file the create replaces; "" when refused
    Kind refused = Kind::kNone;
    std::string account = "";
    const char* named = "";  // the link the refusal names
    const char* create = "C:\\SHARED\\BULLET.E";
  };
  const std::string other = std::to_string(kOtherUid);
  const std::string folder_owner = std::to_string(kFolderUid);
  const Case cases[] = {
      {"the run's own link", kRunUser, kFolderUid, {{"shared/BULLET.E", "../own/victim", kRunUid}}},
      {"root's link", kRunUser, kFolderUid, {{"shared/BULLET.E", "../own/victim", 0}}},
      {"another user's link to his own file",
       kRunUser,
       kFolderUid,
       {{"shared/BULLET.E", "../theirs/victim", kOtherUid}},
       "theirs/victim"},
      {"another user's link to his own file, the run as root",
       kRoot,
       0,
       {{"shared/BULLET.E", "../theirs/victim", kOtherUid}},
       "theirs/victim"},
      {"the folder owner's link to the run's file",
       kRunUser,
       kFolderUid,
       {{"shared/BULLET.E", "../own/victim", kFolderUid}},
       "",
       Kind::kLinkNotFollowed,
       folder_owner,
       "shared/BULLET.E"},
      {"another user's link in a folder of his own, the run as root",
       kRoot,
       kOtherUid,
       {{"shared/BULLET.E", "../own/victim", kOtherUid}},
       "",
       Kind::kLinkNotFollowed,
       other,
       "shared/BULLET.E"},
      {"another user's link",
       kRunUser,
       kFolderUid,
       {{"shared/BULLET.E", "../own/victim", kOtherUid}},
       "",
       Kind::kLinkNotFollowed,
       other,
       "shared/BULLET.E"},
      {"another user's link to his own link to the run's file",
       kRunUser,
       kFolderUid,
       {{"shared/BULLET.E", "../theirs/hop", kOtherUid},
        {"theirs/hop", "../own/victim", kOtherUid}},
       "",
       Kind::kLinkNotFollowed,
       other,
       "shared/BULLET.E"},
      {"another user's link further down a chain",
       kRunUser,
       kFolderUid,
       {{"shared/BULLET.E", "hop", kRunUid}, {"shared/hop", "../own/victim", kOtherUid}},
       "",
       Kind::kLinkNotFollowed,
       other,
       "shared/hop"},
      {"another user's link to nothing",
       kRunUser,
       kFolderUid,
       {{"shared/BULLET.E", "../own/new", kOtherUid}},
       "",
       Kind::kLinkNotFollowed,
       other,
       "shared/BULLET.E"},
      {"the run's own link to nothing",
       kRunUser,
       kFolderUid,
       {{"shared/BULLET.E", "../own/new", kRunUid}},
       "",
       Kind::kDanglingLink,
       "",
       "shared/BULLET.E"},
      {"root's link to nothing, the run as root",
       kRoot,
       0,
       {{"shared/BULLET.E", "../own/new", 0}},
       "",
       Kind::kDanglingLink,
       "",
       "shared/BULLET.E"},
      // A folder on the way is judged as the name itself is.
      {"another user's link in place of a folder on the way",
       kRunUser,
       kFolderUid,
       {{"shared/board", "../own", kOtherUid}},
       "",
       Kind::kLinkNotFollowed,
       other,
       "shared/board",
       "C:\\SHARED\\BOARD\\VICTIM"},
      {"another user's link in place of a folder on the way, the run as root",
       kRoot,
       0,
       {{"shared/board", "../own", kOtherUid}},
       "",
       Kind::kLinkNotFollowed,
       other,
       "shared/board",
       "C:\\SHARED\\BOARD\\VICTIM"},
      {"another user's link to a folder of his own on the way",
       kRunUser,
       kFolderUid,
       {{"shared/board", "../theirs", kOtherUid}},
       "theirs/victim",
       Kind::kNone,
       "",
       "",
       "C:\\SHARED\\BOARD\\VICTIM"},
      {"the run's own link to a folder on the way",
       kRunUser,
       kFolderUid,
       {{"shared/board", "../own", kRunUid}},
       "own/victim",
       Kind::kNone,
       "",
       "",
       "C:\\SHARED\\BOARD\\VICTIM"},
      {"the run's own link to nothing in place of a folder",
       kRunUser,
       kFolderUid,
       {{"shared/board", "../gone", kRunUid}},
       "",
       Kind::kDanglingLink,
       "",
       "shared/board",
       "C:\\SHARED\\BOARD\\VICTIM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder root;
    ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
    MakeFolder(root / "shared");
    ASSERT_EQ(chmod((root / "shared").c_str(), 01777), 0);
    Own(root / "shared", c.folder_owner);
    // Either victim may be written by the run's user, through the group it is in.
    WriteFile(root / "own/victim", "victim", 0660);
    Own(root / "own", kRunUid, kRunGid);
    Own(root / "own/victim", kRunUid, kSharedGid);
    WriteFile(root / "theirs/victim", "victim", 0660);
    Own(root / "theirs", kOtherUid, kSharedGid);
    ASSERT_EQ(chmod((root / "theirs").c_str(), 0775), 0);
    Own(root / "theirs/victim", kOtherUid, kSharedGid);
    for (const Link& link : c.links) {
      ASSERT_EQ(symlink(link.target, (root / link.name).c_str()), 0);
      Own(root / link.name, link.owner);
    }
    PosixFileSystem files(support::DriveTable({{"VELMORAN_DRIVE_C", root.path()}}));
    const std::optional<std::string> outcome =
        support::RunAsInChild(c.run_as, [&] { return CreateAndWrite(files, c.create); });
    ASSERT_TRUE(outcome.has_value());
    const std::string written = c.written;
    EXPECT_EQ(*outcome,
              written.empty() ? Refusal(c.refused, c.account, root / c.named) : "written");
    for (const char* victim : {"own/victim", "theirs/victim"}) {
      EXPECT_EQ(ReadFile(root / victim), written == victim ? "new" : "victim") << victim;
    }
    EXPECT_EQ(NamesIn(root / "own"), std::vector<std::string>{"victim"});
    const auto in_shared = std::count_if(c.links.begin(), c.links.end(), [](const Link& link) {
      return std::string_view(link.name).starts_with("shared/");
    });
    EXPECT_EQ(NamesIn(root / "shared").size(), static_cast<std::size_t>(in_shared));
  }
}

// The host reads its bulletins through their group: a new bulletin keeps the old one's group, or
// is not published.
TEST_F(PosixFilesTest, ANewBulletinKeepsTheOldOnesGroupOrIsRefused) {
  if (const std::string why = CannotActAsOtherUsers(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* name;
    support::Identity run_as;
    uid_t old_uid;
    gid_t old_gid;
    mode_t old_mode;
    bool refused;  // then the old file stays, as it was
    uid_t new_uid;
    gid_t new_gid;
    mode_t new_mode;
  };
  const Case cases[] = {
      {"the host's file in its group", kRunUser, kOtherUid, kSharedGid, 0660, false, kRunUid,
       kSharedGid, 0660},
      {"the run's own file in the host's group", kRunUser, kRunUid, kSharedGid, 0640, false,
       kRunUid, kSharedGid, 0640},
      {"the run's own file in its own group", kRunUser, kRunUid, kRunGid, 0600, false, kRunUid,
       kRunGid, 0600},
      {"a group the run is not in", kRunUser, kOtherUid, kOtherGid, 0666, true, kOtherUid,
       kOtherGid, 0666},
      // Nor may anybody write the new one: the old one's bit for that stays behind too.
      {"a planted set-id bulletin", kRunUser, kOtherUid, kSharedGid, 06777, false, kRunUid,
       kSharedGid, 0775},
      {"root keeps owner and group", kRoot, kOtherUid, kOtherGid, 06750, false, kOtherUid,
       kOtherGid, 0750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder root;
    ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
    MakeFolder(root / "board");
    ASSERT_EQ(chmod((root / "board").c_str(), 0777), 0);
    const std::string bulletin = root / "board/BULLET.E";
    WriteFile(bulletin, "old");
    Own(bulletin, c.old_uid, c.old_gid);
    ASSERT_EQ(chmod(bulletin.c_str(), c.old_mode), 0);  // after the owner, which clears set-id
    PosixFileSystem files(support::DriveTable({{"VELMORAN_DRIVE_C", root.path()}}));
    const std::optional<std::string> outcome = support::RunAsInChild(
        c.run_as, [&] { return CreateAndWrite(files, "C:\\BOARD\\BULLET.E"); });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome,
              c.refused ? Refusal(Cause::Kind::kGroupNotKept, std::to_string(c.old_gid), bulletin)
                        : "written");
    struct stat st {};
    ASSERT_EQ(stat(bulletin.c_str(), &st), 0);
    EXPECT_EQ(ReadFile(bulletin), c.refused ? "old" : "new");
    EXPECT_EQ(st.st_uid, c.new_uid);
    EXPECT_EQ(st.st_gid, c.new_gid);
    EXPECT_EQ(st.st_mode & 07777, c.new_mode);
    EXPECT_EQ(NamesIn(root / "board"), std::vector<std::string>{"BULLET.E"});
  }
}

class PosixFindTest : public PosixFilesTest {
 protected:
  void SetUp() override {
    WriteFile(folder_ / "VELMORAN", "");
    WriteFile(folder_ / "VELMORAN.E", "");
    WriteFile(folder_ / "velmoran.n", "");
    WriteFile(folder_ / "VELMORAN.EN", "");
    MakeFolder(folder_ / "VELMORAN.X");
    WriteFile(folder_ / "READONLY.TXT", "", 0444);
    WriteFile(folder_ / "exclusions.txt", "");
    WriteFile(folder_ / ".hidden", "");
    MakeFolder(folder_ / "SubDir");
    WriteFile(folder_ / "SubDir/Inner.E", "");
    ASSERT_EQ(symlink("nowhere", (folder_ / "DANGLING").c_str()), 0);
    ASSERT_EQ(symlink("LOOP", (folder_ / "LOOP").c_str()), 0);
    ASSERT_EQ(mkfifo((folder_ / "PIPE").c_str(), 0644), 0);
  }
};

TEST_F(PosixFindTest, ReturnsMatchingEntriesByAttributeMaskInByteOrder) {
  constexpr std::uint8_t kFile = kAttrArchive;
  struct Case {
    const char* pattern;
    std::uint8_t mask;
    std::vector<DirEntry> entries;
    std::optional<DosError> dos_error;  // nullopt: the search answered
  };
  const Case cases[] = {
      {"VELMORAN.?",
       0x3F,
       {{"VELMORAN", kFile},
        {"VELMORAN.E", kFile},
        {"VELMORAN.X", kAttrDirectory},
        {"velmoran.n", kFile}},
       std::nullopt},
      {"VELMORAN.?",
       0x27,
       {{"VELMORAN", kFile}, {"VELMORAN.E", kFile}, {"velmoran.n", kFile}},
       std::nullopt},
      {"*.*",
       0x00,
       {{"READONLY.TXT", kFile | kAttrReadOnly},
        {"VELMORAN", kFile},
        {"VELMORAN.E", kFile},
        {"VELMORAN.EN", kFile},
        {"velmoran.n", kFile}},
       std::nullopt},
      {"*", 0x10, {{"SubDir", kAttrDirectory}, {"VELMORAN", kFile}}, std::nullopt},
      // A link to nothing and a loop of links are entries too, as nothing DOS would open.
      {"*",
       0x04,
       {{"DANGLING", kAttrSystem},
        {"LOOP", kAttrSystem},
        {"PIPE", kAttrSystem},
        {"VELMORAN", kFile}},
       std::nullopt},
      {"exclusions.txt", 0x27, {{"exclusions.txt", kFile}}, std::nullopt},
      {"EXCLUSIONS.TXT", 0x27, {{"exclusions.txt", kFile}}, std::nullopt},
      {".hidden", 0x27, {{".hidden", kFile | kAttrHidden}}, std::nullopt},
      {".hidden", 0x21, {}, std::nullopt},
      {"VELMORAN.X", 0x27, {}, std::nullopt},  // a folder needs the directory bit
      {"DANGLING", 0x3F, {{"DANGLING", kAttrSystem}}, std::nullopt},
      {"LOOP", 0x3F, {{"LOOP", kAttrSystem}}, std::nullopt},
      {"DANGLING", 0x21, {}, std::nullopt},  // only a search for system entries
      {"NOTHING.*", 0x3F, {}, std::nullopt},
      {"C:\\velmoran.?",
       0x00,
       {{"VELMORAN", kFile}, {"VELMORAN.E", kFile}, {"velmoran.n", kFile}},
       std::nullopt},
      {"C:\\SUBDIR\\*.E", 0x00, {{"Inner.E", kFile}}, std::nullopt},
      {"C:\\NOPE\\*.*", 0x3F, {}, DosError::kPathNotFound},
      {"C:\\VELMORAN.E\\*.*", 0x3F, {}, DosError::kPathNotFound},
      {"D:\\*.*", 0x3F, {}, DosError::kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " mask " + std::to_string(c.mask));
    const bool relative = std::string_view(c.pattern).find('\\') == std::string_view::npos;
    const Result<std::vector<DirEntry>> found =
        files_.Find(relative ? folder_ / c.pattern : c.pattern, c.mask);
    EXPECT_EQ(found.ok(), !c.dos_error.has_value());
    if (!found) {
      EXPECT_EQ(found.error().code, c.dos_error);
      continue;
    }
    const std::vector<DirEntry>& entries = *found;
    ASSERT_EQ(entries.size(), c.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].name, c.entries[i].name);
      EXPECT_EQ(entries[i].attributes, c.entries[i].attributes) << entries[i].name;
    }
  }
}

TEST_F(PosixFindTest, ADirectoryFoundByTheLanguageSearchFailsToOpen) {
  Result<Opened> attempt = files_.Open("C:\\VELMORAN.X", support::kReadDenyNone);
  EXPECT_EQ(support::ErrorOf(attempt), DosError::kAccessDenied);
  EXPECT_EQ(support::ErrorOf(files_.Open("C:\\PIPE", support::kReadDenyNone)),
            DosError::kAccessDenied);
}

// The search lists them; the open says why they cannot be read.
TEST_F(PosixFindTest, ALinkToNothingOrALoopOfLinksFailsToOpenWithTheSystemsReason) {
  const Result<Opened> dangling = files_.Open("C:\\DANGLING", support::kReadDenyNone);
  ASSERT_FALSE(dangling);
  EXPECT_EQ(dangling.error().code, DosError::kFileNotFound);
  EXPECT_EQ(dangling.error().cause.system_error, ENOENT);
  EXPECT_EQ(dangling.error().cause.path, folder_ / "DANGLING");
  const Result<Opened> loop = files_.Open("C:\\LOOP", support::kReadDenyNone);
  ASSERT_FALSE(loop);
  EXPECT_FALSE(loop.error().IsNotFound());
  EXPECT_EQ(loop.error().cause.system_error, ELOOP);
}

TEST_F(PosixFindTest, ARelativePatternSearchesTheCurrentFolder) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  const Result<std::vector<DirEntry>> found = files_.Find("VELMORAN.?", 0x27);
  Result<Opened> opened = files_.Open("VELMORAN.N", support::kReadDenyNone);
  ASSERT_EQ(chdir(previous), 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 3U);
  EXPECT_NE(support::FileOf(opened), nullptr);
}

}  // namespace
}  // namespace platform
