// PosixFileSystem on real folders in one process: name mapping and case-insensitive lookup,
// open errors, reading a growing file, the replace-on-close create, and the directory search.
#include "platform/posix_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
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

bool WriteText(File& file, std::string_view text) { return file.Write(support::Bytes(text)); }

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

void ExpectFailure(const OpenAttempt& attempt, const FailedAttempt& expected) {
  EXPECT_EQ(attempt.file, nullptr);
  EXPECT_EQ(attempt.error.code, expected.code);
  EXPECT_EQ(attempt.error.cause.kind, expected.kind);
  EXPECT_EQ(attempt.error.cause.system_error, expected.system_error);
  EXPECT_EQ(attempt.error.cause.path, expected.cause_path);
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
    DosError dos_error;
  };
  const Case cases[] = {
      {"C:\\BBS\\USERS.DAT", DosError::kNone},
      {"c:bbs\\users.dat", DosError::kNone},
      {"C:\\bbs\\USERS.dat", DosError::kNone},
      {"C:\\BBS\\MISSING.DAT", DosError::kFileNotFound},
      {"C:\\NOPE\\USERS.DAT", DosError::kPathNotFound},
      {"C:\\BBS\\USERS.DAT\\X", DosError::kPathNotFound},
      {"D:\\BBS\\USERS.DAT", DosError::kPathNotFound},  // a drive without mapping
      {"C:\\BBS\\DATA", DosError::kAccessDenied},       // a folder is no file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OpenAttempt attempt = files_.Open(c.path, support::kReadDenyNone);
    EXPECT_EQ(attempt.error.code, c.dos_error);
    EXPECT_EQ(attempt.file != nullptr, c.dos_error == DosError::kNone);
    if (attempt.file) {
      EXPECT_EQ(ReadAll(*attempt.file), "user records");
    }
  }
  // A native Linux path works as it is.
  EXPECT_EQ(files_.Open(folder_ / "Bbs/Users.Dat", support::kReadDenyNone).error.code,
            DosError::kNone);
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
    const OpenAttempt attempt = files_.Open(c.path, support::kReadDenyNone);
    ExpectFailure(attempt, c);
    EXPECT_EQ(attempt.error.IsNotFound(),
              c.code == DosError::kFileNotFound || c.code == DosError::kPathNotFound);
  }
}

TEST_F(PosixFilesTest, AnOpenHonoursTheAccessAndSharingItIsGiven) {
  WriteFile(folder_ / "USERS.DAT", "records");
  WriteFile(folder_ / "BULLET.E", "old");
  // Read access only: a write, or a sharing that needs a write lock, is refused.
  for (const OpenMode mode : {OpenMode{Access::kReadWrite, Sharing::kDenyNone},
                              OpenMode{Access::kReadOnly, Sharing::kDenyRead}}) {
    EXPECT_EQ(files_.Open("C:\\USERS.DAT", mode).error.code, DosError::kInvalidAccess);
  }
  EXPECT_EQ(files_.Create("C:\\BULLET.E", support::kReadDenyNone).error.code,
            DosError::kInvalidAccess);
  // Deny write holds a read lock: a create (a writer) is refused while the file is open.
  OpenAttempt reader =
      files_.Open("C:\\BULLET.E", OpenMode{Access::kReadOnly, Sharing::kDenyWrite});
  ASSERT_EQ(reader.error.code, DosError::kNone);
  const OpenAttempt refused = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
  EXPECT_EQ(refused.error.code, DosError::kSharingViolation);
  EXPECT_EQ(refused.error.cause.kind, Cause::Kind::kHeld);
  EXPECT_EQ(refused.error.cause.path, folder_ / "BULLET.E");
  ASSERT_TRUE(reader.file->Close());
  // A create with deny none holds nothing: a second writer may come in meanwhile.
  OpenAttempt first =
      files_.Create("C:\\BULLET.E", OpenMode{Access::kWriteOnly, Sharing::kDenyNone});
  ASSERT_EQ(first.error.code, DosError::kNone);
  OpenAttempt second = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
  EXPECT_EQ(second.error.code, DosError::kNone);
  // Deny read/write holds a write lock: not even a deny-none reader gets in.
  second.file.reset();
  first.file.reset();
  OpenAttempt exclusive =
      files_.Create("C:\\BULLET.E", OpenMode{Access::kReadWrite, Sharing::kDenyReadWrite});
  ASSERT_EQ(exclusive.error.code, DosError::kNone);
  EXPECT_EQ(files_.Open("C:\\BULLET.E", support::kReadDenyNone).error.code,
            DosError::kSharingViolation);
}

TEST_F(PosixFilesTest, AReadErrorIsAFailureWithItsCauseNotTheEndOfTheFile) {
  // The kernel answers a read of this process's own memory at address 0 with EIO.
  OpenAttempt opened = files_.Open("/proc/self/mem", support::kReadDenyNone);
  ASSERT_EQ(opened.error.code, DosError::kNone);
  std::uint8_t buffer[16];
  EXPECT_FALSE(opened.file->Read(buffer).has_value());
  EXPECT_EQ(opened.file->LastError().code, DosError::kReadFault);
  EXPECT_EQ(opened.file->LastError().cause.system_error, EIO);
  EXPECT_EQ(opened.file->LastError().cause.path, "/proc/self/mem");
}

TEST_F(PosixFilesTest, CaseLookupTakesTheFirstNameInByteOrderAndKeepsNewNamesAsGiven) {
  WriteFile(folder_ / "abc", "lower");
  WriteFile(folder_ / "ABC", "upper");
  EXPECT_EQ(files_.LinuxPathOf("C:\\Abc").path, folder_ / "ABC");
  EXPECT_EQ(files_.LinuxPathOf("C:\\abc").path, folder_ / "abc");  // an exact name wins
  EXPECT_EQ(files_.LinuxPathOf("C:\\New\\Name.E").path, folder_ / "New/Name.E");
  const PosixFileSystem::LinuxPath unmapped = files_.LinuxPathOf("d:\\Abc");
  EXPECT_EQ(unmapped.error.code, DosError::kPathNotFound);
  EXPECT_EQ(unmapped.error.cause.kind, Cause::Kind::kUnmappedDrive);
  EXPECT_EQ(unmapped.error.cause.drive, 'D');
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
  OpenAttempt created = files_.Create(dos_path, support::kReadWriteDenyWrite);
  ASSERT_EQ(created.error.code, DosError::kNone);
  ASSERT_TRUE(WriteText(*created.file, "new"));
  ASSERT_TRUE(created.file->Close());
  EXPECT_EQ(ReadFile(linux_folder + "/BULLET.E"), "new");
  EXPECT_EQ(NamesIn(linux_folder), std::vector<std::string>{"BULLET.E"});
}

TEST_F(PosixFilesTest, ReadFollowsAFileThatGrowsWhileItIsRead) {
  WriteFile(folder_ / "USERS.DAT", "0123456789");
  OpenAttempt opened = files_.Open("C:\\USERS.DAT", support::kReadDenyNone);
  ASSERT_EQ(opened.error.code, DosError::kNone);
  std::uint8_t buffer[16];
  EXPECT_EQ(opened.file->Read(std::span(buffer, 4)), 4U);
  EXPECT_FALSE(opened.file->AtEnd());
  EXPECT_EQ(opened.file->Read(buffer), 6U);
  EXPECT_TRUE(opened.file->AtEnd());
  EXPECT_EQ(opened.file->Read(buffer), 0U);

  WriteFile(folder_ / "USERS.DAT", "0123456789ab");  // the host adds a record meanwhile
  EXPECT_FALSE(opened.file->AtEnd());
  EXPECT_EQ(opened.file->Read(buffer), 2U);
  EXPECT_EQ(buffer[0], 'a');
  EXPECT_FALSE(opened.file->Write(std::span(buffer, 1)));  // opened for reading only
  EXPECT_TRUE(opened.file->Close());
}

TEST_F(PosixFilesTest, CreateReplacesTheOldFileWholeOnCloseAndKeepsItsPermissions) {
  WriteFile(folder_ / "BULLET.E", std::string(3000, 'o'), 0640);
  OpenAttempt created = files_.Create("C:\\bullet.e", support::kReadWriteDenyWrite);
  ASSERT_EQ(created.error.code, DosError::kNone);
  ASSERT_TRUE(WriteText(*created.file, "new "));
  ASSERT_TRUE(WriteText(*created.file, "bulletin"));
  // Until Close a reader still sees the old bulletin, whole.
  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), std::string(3000, 'o'));
  ASSERT_TRUE(created.file->Close());
  EXPECT_FALSE(created.file->Close());

  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), "new bulletin");
  EXPECT_EQ(PermissionsOf(folder_ / "BULLET.E"), 0640U);
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"BULLET.E"});
}

TEST_F(PosixFilesTest, CreateOfANewNameUsesTheUmaskAndAnUnwrittenCreateLeavesAnEmptyFile) {
  mode_t old_umask = umask(027);
  OpenAttempt created = files_.Create("C:\\BULLET.GRE", support::kReadWriteDenyWrite);
  umask(old_umask);
  ASSERT_EQ(created.error.code, DosError::kNone);
  EXPECT_FALSE(Contains(NamesIn(folder_.path()), "BULLET.GRE"));  // not before Close
  ASSERT_TRUE(created.file->Close());
  EXPECT_EQ(ReadFile(folder_ / "BULLET.GRE"), "");
  EXPECT_EQ(PermissionsOf(folder_ / "BULLET.GRE"), 0640U);
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"BULLET.GRE"});
}

TEST_F(PosixFilesTest, AFileDroppedWithoutCloseLeavesTheOldFileAndNoTemporaryFile) {
  WriteFile(folder_ / "BULLET.E", "old bulletin");
  {
    OpenAttempt created = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
    ASSERT_EQ(created.error.code, DosError::kNone);
    ASSERT_TRUE(WriteText(*created.file, "half a bul"));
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
    OpenAttempt attempt = files_.Create(c.path, support::kReadWriteDenyWrite);
    EXPECT_EQ(attempt.error.code, c.dos_error);
    EXPECT_EQ(attempt.file, nullptr);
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
  ASSERT_EQ(symlink("real/new.gre", (folder_ / "BULLET.GRE").c_str()), 0);  // dangling

  for (const char* name : {"C:\\BULLET.E", "C:\\BULLET.GRE"}) {
    SCOPED_TRACE(name);
    OpenAttempt created = files_.Create(name, support::kReadWriteDenyWrite);
    ASSERT_EQ(created.error.code, DosError::kNone);
    ASSERT_TRUE(WriteText(*created.file, "new"));
    ASSERT_TRUE(created.file->Close());
  }
  struct stat st {};
  ASSERT_EQ(lstat((folder_ / "BULLET.E").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(folder_ / "real/bulletin.e"), "new");
  EXPECT_EQ(PermissionsOf(folder_ / "real/bulletin.e"), 0600U);
  EXPECT_EQ(ReadFile(folder_ / "real/new.gre"), "new");
  EXPECT_EQ(NamesIn(folder_.path()), (std::vector<std::string>{"BULLET.E", "BULLET.GRE", "real"}));
  EXPECT_EQ(NamesIn(folder_ / "real"), (std::vector<std::string>{"bulletin.e", "new.gre"}));
}

TEST_F(PosixFilesTest, AFailedRenameLeavesWhatWasThereAndRemovesTheTemporaryFile) {
  WriteFile(folder_ / "BULLET.E", "old");
  OpenAttempt created = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
  ASSERT_EQ(created.error.code, DosError::kNone);
  ASSERT_TRUE(WriteText(*created.file, "new"));
  // Someone puts a folder where the bulletin was: the rename cannot replace it.
  ASSERT_EQ(unlink((folder_ / "BULLET.E").c_str()), 0);
  MakeFolder(folder_ / "BULLET.E");
  WriteFile(folder_ / "BULLET.E/inside", "x");
  EXPECT_FALSE(created.file->Close());
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"BULLET.E"});
  EXPECT_EQ(NamesIn(folder_ / "BULLET.E"), std::vector<std::string>{"inside"});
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
  OpenAttempt created = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
  ASSERT_EQ(created.error.code, DosError::kNone);
  ASSERT_TRUE(created.file->Close());
  for (const Leftover& l : leftovers) {
    SCOPED_TRACE(l.name);
    EXPECT_EQ(access((folder_ / l.name).c_str(), F_OK) != 0, l.removed);
  }
}

TEST_F(PosixFilesTest, TemporaryNamesThatAllExistEndTheCreateInsteadOfLoopingForEver) {
  // This process's first hundred names are taken, as a NUL byte cut into a folder name once
  // made every try land on the same existing file.
  for (int serial = 0; serial < 100; ++serial) {
    WriteFile(
        folder_ / (".velmoran-" + std::to_string(getpid()) + "-" + std::to_string(serial) + ".tmp"),
        "");
  }
  WriteFile(folder_ / "BULLET.E", "old");
  const OpenAttempt refused = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
  EXPECT_EQ(refused.file, nullptr);
  EXPECT_EQ(refused.error.code, DosError::kGeneralFailure);
  EXPECT_EQ(refused.error.cause.system_error, EEXIST);
  EXPECT_EQ(refused.error.cause.path, folder_.path());
  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), "old");
  // The next create goes on with the next names.
  OpenAttempt created = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
  ASSERT_EQ(created.error.code, DosError::kNone);
  ASSERT_TRUE(WriteText(*created.file, "new"));
  ASSERT_TRUE(created.file->Close());
  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), "new");
  EXPECT_EQ(NamesIn(folder_.path()).size(), 101U);
}

TEST_F(PosixFilesTest, AWriteOverTheFileSizeLimitFailsWithItsCauseAndKeepsTheOldFile) {
  WriteFile(folder_ / "BULLET.E", "old bulletin");
  const int outcome = support::RunInChild([&] {
    // As the program runs: SIGXFSZ ignored, so that the limit is a write error.
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit { 1000, 1000 };
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    OpenAttempt created = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
    if (!created.file) return 11;
    if (created.file->Write(support::Bytes(std::string(1604, 'x')))) return 12;
    const FileError& error = created.file->LastError();
    if (error.code != DosError::kWriteFault || error.cause.system_error != EFBIG) return 13;
    if (error.cause.path != folder_ / "BULLET.E") return 14;
    if (created.file->Close()) return 15;
    return 0;
  });
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), "old bulletin");
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"BULLET.E"});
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
    DosError dos_error;
  };
  const Case cases[] = {
      {"VELMORAN.?",
       0x3F,
       {{"VELMORAN", kFile},
        {"VELMORAN.E", kFile},
        {"VELMORAN.X", kAttrDirectory},
        {"velmoran.n", kFile}},
       DosError::kNone},
      {"VELMORAN.?",
       0x27,
       {{"VELMORAN", kFile}, {"VELMORAN.E", kFile}, {"velmoran.n", kFile}},
       DosError::kNone},
      {"*.*",
       0x00,
       {{"READONLY.TXT", kFile | kAttrReadOnly},
        {"VELMORAN", kFile},
        {"VELMORAN.E", kFile},
        {"VELMORAN.EN", kFile},
        {"velmoran.n", kFile}},
       DosError::kNone},
      {"*", 0x10, {{"SubDir", kAttrDirectory}, {"VELMORAN", kFile}}, DosError::kNone},
      // A link to nothing and a loop of links are entries too, as nothing DOS would open.
      {"*",
       0x04,
       {{"DANGLING", kAttrSystem},
        {"LOOP", kAttrSystem},
        {"PIPE", kAttrSystem},
        {"VELMORAN", kFile}},
       DosError::kNone},
      {"exclusions.txt", 0x27, {{"exclusions.txt", kFile}}, DosError::kNone},
      {"EXCLUSIONS.TXT", 0x27, {{"exclusions.txt", kFile}}, DosError::kNone},
      {".hidden", 0x27, {{".hidden", kFile | kAttrHidden}}, DosError::kNone},
      {".hidden", 0x21, {}, DosError::kNoMoreFiles},
      {"VELMORAN.X", 0x27, {}, DosError::kNoMoreFiles},  // a folder needs the directory bit
      {"DANGLING", 0x3F, {{"DANGLING", kAttrSystem}}, DosError::kNone},
      {"LOOP", 0x3F, {{"LOOP", kAttrSystem}}, DosError::kNone},
      {"DANGLING", 0x21, {}, DosError::kNoMoreFiles},  // only a search for system entries
      {"NOTHING.*", 0x3F, {}, DosError::kNoMoreFiles},
      {"C:\\velmoran.?",
       0x00,
       {{"VELMORAN", kFile}, {"VELMORAN.E", kFile}, {"velmoran.n", kFile}},
       DosError::kNone},
      {"C:\\SUBDIR\\*.E", 0x00, {{"Inner.E", kFile}}, DosError::kNone},
      {"C:\\NOPE\\*.*", 0x3F, {}, DosError::kPathNotFound},
      {"C:\\VELMORAN.E\\*.*", 0x3F, {}, DosError::kPathNotFound},
      {"D:\\*.*", 0x3F, {}, DosError::kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " mask " + std::to_string(c.mask));
    const bool relative = std::string_view(c.pattern).find('\\') == std::string_view::npos;
    const FindResult found = files_.Find(relative ? folder_ / c.pattern : c.pattern, c.mask);
    const std::vector<DirEntry>& entries = found.entries;
    EXPECT_EQ(found.error.code, c.dos_error);
    ASSERT_EQ(entries.size(), c.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].name, c.entries[i].name);
      EXPECT_EQ(entries[i].attributes, c.entries[i].attributes) << entries[i].name;
    }
  }
}

TEST_F(PosixFindTest, ADirectoryFoundByTheLanguageSearchFailsToOpen) {
  OpenAttempt attempt = files_.Open("C:\\VELMORAN.X", support::kReadDenyNone);
  EXPECT_EQ(attempt.error.code, DosError::kAccessDenied);
  EXPECT_EQ(files_.Open("C:\\PIPE", support::kReadDenyNone).error.code, DosError::kAccessDenied);
}

// The search lists them; the open says why they cannot be read.
TEST_F(PosixFindTest, ALinkToNothingOrALoopOfLinksFailsToOpenWithTheSystemsReason) {
  const OpenAttempt dangling = files_.Open("C:\\DANGLING", support::kReadDenyNone);
  EXPECT_EQ(dangling.error.code, DosError::kFileNotFound);
  EXPECT_EQ(dangling.error.cause.system_error, ENOENT);
  EXPECT_EQ(dangling.error.cause.path, folder_ / "DANGLING");
  const OpenAttempt loop = files_.Open("C:\\LOOP", support::kReadDenyNone);
  EXPECT_FALSE(loop.error.IsNotFound());
  EXPECT_EQ(loop.error.cause.system_error, ELOOP);
}

TEST_F(PosixFindTest, ARelativePatternSearchesTheCurrentFolder) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  const FindResult found = files_.Find("VELMORAN.?", 0x27);
  OpenAttempt opened = files_.Open("VELMORAN.N", support::kReadDenyNone);
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(found.error.code, DosError::kNone);
  EXPECT_EQ(found.entries.size(), 3U);
  EXPECT_EQ(opened.error.code, DosError::kNone);
}

}  // namespace
}  // namespace platform
