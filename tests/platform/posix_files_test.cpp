// PosixFileSystem on real folders in one process: name mapping and case-insensitive lookup,
// open errors, reading a growing file, the replace-on-close create, and the directory search.
#include "platform/posix_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/temp_folder.h"

namespace platform {
namespace {

using testing::MakeFolder;
using testing::NamesIn;
using testing::PermissionsOf;
using testing::ReadAll;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

bool WriteText(File& file, std::string_view text) { return file.Write(testing::Bytes(text)); }

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

class PosixFilesTest : public ::testing::Test {
 protected:
  PosixFilesTest() : files_(testing::DriveTable({{"VELMORAN_DRIVE_C", folder_.path()}})) {}

  TempFolder folder_;
  PosixFileSystem files_;
};

TEST_F(PosixFilesTest, OpenMapsTheDriveAndFindsNamesWithoutRegardToCase) {
  MakeFolder(folder_ / "Bbs");
  WriteFile(folder_ / "Bbs/Users.Dat", "user records");
  MakeFolder(folder_ / "Bbs/Data");

  struct Case {
    const char* path;
    int dos_error;
  };
  const Case cases[] = {
      {"C:\\BBS\\USERS.DAT", kDosOk},
      {"c:bbs\\users.dat", kDosOk},
      {"C:\\bbs\\USERS.dat", kDosOk},
      {"C:\\BBS\\MISSING.DAT", kDosFileNotFound},
      {"C:\\NOPE\\USERS.DAT", kDosPathNotFound},
      {"C:\\BBS\\USERS.DAT\\X", kDosPathNotFound},
      {"D:\\BBS\\USERS.DAT", kDosPathNotFound},  // a drive without mapping
      {"C:\\BBS\\DATA", kDosAccessDenied},       // a folder is no file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OpenAttempt attempt = files_.Open(c.path, kOpenReadDenyNone);
    EXPECT_EQ(attempt.dos_error, c.dos_error);
    EXPECT_EQ(attempt.file != nullptr, c.dos_error == kDosOk);
    if (attempt.file) {
      EXPECT_EQ(ReadAll(*attempt.file), "user records");
    }
  }
  // A native Linux path works as it is.
  EXPECT_EQ(files_.Open(folder_ / "Bbs/Users.Dat", kOpenReadDenyNone).dos_error, kDosOk);
}

TEST_F(PosixFilesTest, CaseLookupTakesTheFirstNameInByteOrderAndKeepsNewNamesAsGiven) {
  WriteFile(folder_ / "abc", "lower");
  WriteFile(folder_ / "ABC", "upper");
  EXPECT_EQ(files_.LinuxPathOf("C:\\Abc"), folder_ / "ABC");
  EXPECT_EQ(files_.LinuxPathOf("C:\\abc"), folder_ / "abc");  // an exact name wins
  EXPECT_EQ(files_.LinuxPathOf("C:\\New\\Name.E"), folder_ / "New/Name.E");
  EXPECT_EQ(files_.LinuxPathOf("D:\\Abc"), std::nullopt);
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
  OpenAttempt created = files_.Create(dos_path, kOpenReadWriteDenyWrite);
  ASSERT_EQ(created.dos_error, kDosOk);
  ASSERT_TRUE(WriteText(*created.file, "new"));
  ASSERT_TRUE(created.file->Close());
  EXPECT_EQ(ReadFile(linux_folder + "/BULLET.E"), "new");
  EXPECT_EQ(NamesIn(linux_folder), std::vector<std::string>{"BULLET.E"});
}

TEST_F(PosixFilesTest, ReadFollowsAFileThatGrowsWhileItIsRead) {
  WriteFile(folder_ / "USERS.DAT", "0123456789");
  OpenAttempt opened = files_.Open("C:\\USERS.DAT", kOpenReadDenyNone);
  ASSERT_EQ(opened.dos_error, kDosOk);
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
  OpenAttempt created = files_.Create("C:\\bullet.e", kOpenReadWriteDenyWrite);
  ASSERT_EQ(created.dos_error, kDosOk);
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
  OpenAttempt created = files_.Create("C:\\BULLET.GRE", kOpenReadWriteDenyWrite);
  umask(old_umask);
  ASSERT_EQ(created.dos_error, kDosOk);
  EXPECT_FALSE(Contains(NamesIn(folder_.path()), "BULLET.GRE"));  // not before Close
  ASSERT_TRUE(created.file->Close());
  EXPECT_EQ(ReadFile(folder_ / "BULLET.GRE"), "");
  EXPECT_EQ(PermissionsOf(folder_ / "BULLET.GRE"), 0640U);
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"BULLET.GRE"});
}

TEST_F(PosixFilesTest, AFileDroppedWithoutCloseLeavesTheOldFileAndNoTemporaryFile) {
  WriteFile(folder_ / "BULLET.E", "old bulletin");
  {
    OpenAttempt created = files_.Create("C:\\BULLET.E", kOpenReadWriteDenyWrite);
    ASSERT_EQ(created.dos_error, kDosOk);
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
    int dos_error;
  };
  const Case cases[] = {
      {"C:\\LOCKED.E", kDosAccessDenied},
      {"C:\\BULLET.GRE", kDosAccessDenied},
      {"C:\\NOPE\\BULLET.E", kDosPathNotFound},
      {"D:\\BULLET.E", kDosPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OpenAttempt attempt = files_.Create(c.path, kOpenReadWriteDenyWrite);
    EXPECT_EQ(attempt.dos_error, c.dos_error);
    EXPECT_EQ(attempt.file, nullptr);
  }
  EXPECT_EQ(ReadFile(folder_ / "LOCKED.E"), "kept");
  EXPECT_EQ(NamesIn(folder_.path()), (std::vector<std::string>{"BULLET.GRE", "LOCKED.E"}));
}

TEST_F(PosixFilesTest, ASymbolicLinkIsReplacedAtItsTargetAndStaysALink) {
  MakeFolder(folder_ / "real");
  WriteFile(folder_ / "real/bulletin.e", "old", 0600);
  ASSERT_EQ(symlink("real/bulletin.e", (folder_ / "BULLET.E").c_str()), 0);
  ASSERT_EQ(symlink("real/new.gre", (folder_ / "BULLET.GRE").c_str()), 0);  // dangling

  for (const char* name : {"C:\\BULLET.E", "C:\\BULLET.GRE"}) {
    SCOPED_TRACE(name);
    OpenAttempt created = files_.Create(name, kOpenReadWriteDenyWrite);
    ASSERT_EQ(created.dos_error, kDosOk);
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
  OpenAttempt created = files_.Create("C:\\BULLET.E", kOpenReadWriteDenyWrite);
  ASSERT_EQ(created.dos_error, kDosOk);
  ASSERT_TRUE(WriteText(*created.file, "new"));
  // Someone puts a folder where the bulletin was: the rename cannot replace it.
  ASSERT_EQ(unlink((folder_ / "BULLET.E").c_str()), 0);
  MakeFolder(folder_ / "BULLET.E");
  WriteFile(folder_ / "BULLET.E/inside", "x");
  EXPECT_FALSE(created.file->Close());
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"BULLET.E"});
  EXPECT_EQ(NamesIn(folder_ / "BULLET.E"), std::vector<std::string>{"inside"});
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
    ASSERT_EQ(mkfifo((folder_ / "PIPE").c_str(), 0644), 0);
  }
};

TEST_F(PosixFindTest, ReturnsMatchingEntriesByAttributeMaskInByteOrder) {
  constexpr std::uint8_t kFile = kAttrArchive;
  struct Case {
    const char* pattern;
    std::uint8_t mask;
    std::vector<DirEntry> entries;
    int dos_error;
  };
  const Case cases[] = {
      {"VELMORAN.?",
       0x3F,
       {{"VELMORAN", kFile},
        {"VELMORAN.E", kFile},
        {"VELMORAN.X", kAttrDirectory},
        {"velmoran.n", kFile}},
       kDosOk},
      {"VELMORAN.?",
       0x27,
       {{"VELMORAN", kFile}, {"VELMORAN.E", kFile}, {"velmoran.n", kFile}},
       kDosOk},
      {"*.*",
       0x00,
       {{"READONLY.TXT", kFile | kAttrReadOnly},
        {"VELMORAN", kFile},
        {"VELMORAN.E", kFile},
        {"VELMORAN.EN", kFile},
        {"velmoran.n", kFile}},
       kDosOk},
      {"*", 0x10, {{"SubDir", kAttrDirectory}, {"VELMORAN", kFile}}, kDosOk},
      {"*", 0x04, {{"PIPE", kAttrSystem}, {"VELMORAN", kFile}}, kDosOk},
      {"exclusions.txt", 0x27, {{"exclusions.txt", kFile}}, kDosOk},
      {"EXCLUSIONS.TXT", 0x27, {{"exclusions.txt", kFile}}, kDosOk},
      {".hidden", 0x27, {{".hidden", kFile | kAttrHidden}}, kDosOk},
      {".hidden", 0x21, {}, kDosNoMoreFiles},
      {"VELMORAN.X", 0x27, {}, kDosNoMoreFiles},  // a folder needs the directory bit
      {"DANGLING", 0x3F, {}, kDosNoMoreFiles},
      {"NOTHING.*", 0x3F, {}, kDosNoMoreFiles},
      {"*.*", kAttrVolumeLabel, {}, kDosNoMoreFiles},
      {"C:\\velmoran.?",
       0x00,
       {{"VELMORAN", kFile}, {"VELMORAN.E", kFile}, {"velmoran.n", kFile}},
       kDosOk},
      {"C:\\SUBDIR\\*.E", 0x00, {{"Inner.E", kFile}}, kDosOk},
      {"C:\\NOPE\\*.*", 0x3F, {}, kDosPathNotFound},
      {"C:\\VELMORAN.E\\*.*", 0x3F, {}, kDosPathNotFound},
      {"D:\\*.*", 0x3F, {}, kDosPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " mask " + std::to_string(c.mask));
    int dos_error = -1;
    std::vector<DirEntry> entries;
    if (std::string_view(c.pattern).find('\\') == std::string_view::npos) {
      entries = files_.Find(folder_ / c.pattern, c.mask, dos_error);
    } else {
      entries = files_.Find(c.pattern, c.mask, dos_error);
    }
    EXPECT_EQ(dos_error, c.dos_error);
    ASSERT_EQ(entries.size(), c.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].name, c.entries[i].name);
      EXPECT_EQ(entries[i].attributes, c.entries[i].attributes) << entries[i].name;
    }
  }
}

TEST_F(PosixFindTest, ADirectoryFoundByTheLanguageSearchFailsToOpen) {
  OpenAttempt attempt = files_.Open("C:\\VELMORAN.X", kOpenReadDenyNone);
  EXPECT_EQ(attempt.dos_error, kDosAccessDenied);
  EXPECT_EQ(files_.Open("C:\\PIPE", kOpenReadDenyNone).dos_error, kDosAccessDenied);
}

TEST_F(PosixFindTest, ARelativePatternSearchesTheCurrentFolder) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  int dos_error = -1;
  std::vector<DirEntry> entries = files_.Find("VELMORAN.?", 0x27, dos_error);
  OpenAttempt opened = files_.Open("VELMORAN.N", kOpenReadDenyNone);
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(dos_error, kDosOk);
  EXPECT_EQ(entries.size(), 3U);
  EXPECT_EQ(opened.dos_error, kDosOk);
}

}  // namespace
}  // namespace platform
