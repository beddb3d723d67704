// SPDX-License-Identifier: MIT
// DOS sharing between real processes: a forked child holds OFD locks or makes its own
// attempts, so the locks are seen exactly as another program (the host, a second run) sees them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix_files.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/platform_values.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

using support::Bytes;
using support::NamesIn;
using support::ReadAll;
using support::ReadFile;
using support::TempFolder;
using support::WriteFile;

using support::LockHolder;
using support::RunInChild;

bool TryOfdLock(int fd, int type) {
  struct flock lock {};
  lock.l_type = static_cast<short>(type);
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

class PosixSharingTest : public ::testing::Test {
 protected:
  PosixSharingTest() : files_(support::DriveTable({{"VELMORAN_DRIVE_C", folder_.path()}})) {
    WriteFile(folder_ / "USERS.DAT", "records");
    WriteFile(folder_ / "BULLET.E", "old bulletin");
  }

  TempFolder folder_;
  PosixFileSystem files_;
};

TEST_F(PosixSharingTest, ReadDenyNoneFailsOnlyWhileAnotherProcessHoldsAWriteLock) {
  struct Case {
    const char* name;
    int lock_type;  // F_UNLCK: no second process
    bool held;
  };
  const Case cases[] = {
      {"no lock", F_UNLCK, false},
      {"read lock", F_RDLCK, false},
      {"write lock", F_WRLCK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<LockHolder> holder;
    if (c.lock_type != F_UNLCK) {
      holder = std::make_unique<LockHolder>(folder_ / "USERS.DAT", c.lock_type);
      ASSERT_TRUE(holder->locked());
    }
    Result<Opened> attempt = files_.Open("C:\\USERS.DAT", support::kReadDenyNone);
    ASSERT_TRUE(attempt);
    EXPECT_EQ(support::HeldOf(attempt) != nullptr, c.held);
    if (support::FileOf(attempt)) {
      EXPECT_EQ(ReadAll(*support::FileOf(attempt)), "records");
    }
  }
  // Deny none takes no lasting lock: a writer can still lock the file we have open.
  Result<Opened> opened = files_.Open("C:\\USERS.DAT", support::kReadDenyNone);
  ASSERT_NE(support::FileOf(opened), nullptr);
  LockHolder writer(folder_ / "USERS.DAT", F_WRLCK);
  EXPECT_TRUE(writer.locked());
}

TEST_F(PosixSharingTest, ALookShowsTheFileAsStatDoesAndAnotherProcesssWriteLockAndTakesNone) {
  const std::string path = folder_ / "USERS.DAT";
  Result<Opened> opened = files_.Open("C:\\USERS.DAT", support::kReadDenyNone);
  ASSERT_NE(support::FileOf(opened), nullptr);
  auto expect_as_stat = [&](const FileLook& look) {
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(look.device, static_cast<std::uint64_t>(st.st_dev));
    EXPECT_EQ(look.inode, static_cast<std::uint64_t>(st.st_ino));
    EXPECT_EQ(look.size, static_cast<std::uint64_t>(st.st_size));
    EXPECT_EQ(look.change_seconds, st.st_ctim.tv_sec);
    EXPECT_EQ(look.change_nanoseconds, st.st_ctim.tv_nsec);
    EXPECT_EQ(look.path, path);
    // How long ago the change was, by the clock that stamped it: from 0 to no more than the
    // time since then (the file was made by this test a moment ago).
    struct timespec now {};
    ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &now), 0);
    const std::int64_t since_ms =
        (now.tv_sec - st.st_ctim.tv_sec) * 1000 + (now.tv_nsec - st.st_ctim.tv_nsec) / 1'000'000;
    EXPECT_GE(look.quiet_ms, 0);
    EXPECT_LE(look.quiet_ms, since_ms + 1);
  };

  const Result<FileLook> first = support::FileOf(opened)->Look();
  ASSERT_TRUE(first);
  expect_as_stat(*first);
  EXPECT_FALSE(first->HeldForWriting());
  EXPECT_EQ(first->size, 7U);
  {
    // The look took no lock: the writer gets its write lock while our file is open.
    LockHolder writer(path, F_WRLCK);
    ASSERT_TRUE(writer.locked());
    const Result<FileLook> held = support::FileOf(opened)->Look();
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->HeldForWriting());
    EXPECT_EQ(held->write_lock->path, path);
    EXPECT_TRUE(held->SameFileAndContent(*first));
  }
  {
    LockHolder reader(path, F_RDLCK);
    ASSERT_TRUE(reader.locked());
    const Result<FileLook> read_locked = support::FileOf(opened)->Look();
    ASSERT_TRUE(read_locked);
    EXPECT_FALSE(read_locked->HeldForWriting());
  }

  // Another record written at the end: a new size.
  const int host = open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(host, 0);
  ASSERT_EQ(write(host, "+", 1), 1);
  close(host);
  const Result<FileLook> grown = support::FileOf(opened)->Look();
  ASSERT_TRUE(grown);
  expect_as_stat(*grown);
  EXPECT_FALSE(grown->SameFileAndContent(*first));

  ASSERT_TRUE(support::FileOf(opened)->Close());
  const Result<FileLook> closed = support::FileOf(opened)->Look();
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().cause.system_error, EBADF);
}

TEST_F(PosixSharingTest, CreateFailsWhileAnotherProcessHoldsAnyLock) {
  for (int lock_type : {F_RDLCK, F_WRLCK}) {
    SCOPED_TRACE(lock_type == F_RDLCK ? "read lock" : "write lock");
    {
      LockHolder holder(folder_ / "BULLET.E", lock_type);
      ASSERT_TRUE(holder.locked());
      Result<Opened> attempt = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
      ASSERT_NE(support::HeldOf(attempt), nullptr);
      EXPECT_EQ(support::HeldOf(attempt)->path, folder_ / "BULLET.E");
      EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), "old bulletin");
      EXPECT_EQ(NamesIn(folder_.path()), (std::vector<std::string>{"BULLET.E", "USERS.DAT"}));
    }
    // Free again once the other process lets go.
    Result<Opened> attempt = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
    EXPECT_NE(support::FileOf(attempt), nullptr);
  }
}

TEST_F(PosixSharingTest, ABulletinBeingWrittenKeepsOtherWritersOutButNotReaders) {
  Result<Opened> created = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
  ASSERT_NE(support::FileOf(created), nullptr);
  ASSERT_TRUE(support::FileOf(created)->Write(Bytes("new bulletin, longer than the old one")));

  const std::string path = folder_ / "BULLET.E";
  const std::string drive = folder_.path();
  int outcome = RunInChild([&] {
    int result = 0;
    int fd = open(path.c_str(), O_RDWR);
    if (fd >= 0 && !TryOfdLock(fd, F_WRLCK)) result |= 1;
    PosixFileSystem second_run(support::DriveTable({{"VELMORAN_DRIVE_C", drive}}));
    if (support::HeldOf(second_run.Create("C:\\BULLET.E", support::kReadWriteDenyWrite))) {
      result |= 2;
    }
    Result<Opened> reader = second_run.Open("C:\\BULLET.E", support::kReadDenyNone);
    if (support::FileOf(reader) && ReadAll(*support::FileOf(reader)) == "old bulletin") result |= 4;
    return result;
  });
  EXPECT_EQ(outcome, 7) << "1: write lock refused, 2: second create refused, 4: old one read";

  ASSERT_TRUE(support::FileOf(created)->Close());
  EXPECT_EQ(ReadFile(path), "new bulletin, longer than the old one");
  // Released with Close: another process may now take the file.
  EXPECT_EQ(RunInChild([&] {
              int fd = open(path.c_str(), O_RDWR);
              return fd >= 0 && TryOfdLock(fd, F_WRLCK) ? 0 : 1;
            }),
            0);
}

TEST_F(PosixSharingTest, ABulletinThisUserMayNotWriteIsRefusedAtTheCreate) {
  // Only root can set the scene: its bulletin, and a second user in a folder anyone may write.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  ASSERT_EQ(chmod(folder_.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod((folder_ / "BULLET.E").c_str(), 0644), 0);

  const int dos_error = RunInChild([&] {
    constexpr uid_t kNobody = 65534;
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) return 100;
    PosixFileSystem own_files(support::DriveTable({{"VELMORAN_DRIVE_C", folder_.path()}}));
    Result<Opened> attempt = own_files.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
    if (attempt) return 101;
    return static_cast<int>(attempt.error().code);
  });
  EXPECT_EQ(dos_error, static_cast<int>(DosError::kAccessDenied));
  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), "old bulletin");
  EXPECT_EQ(NamesIn(folder_.path()), (std::vector<std::string>{"BULLET.E", "USERS.DAT"}));
}

TEST_F(PosixSharingTest, AWriteBeyondTheFileSizeLimitLeavesTheOldBulletinByteForByte) {
  const std::string old_content(200, 'o');
  WriteFile(folder_ / "BULLET.E", old_content);
  int outcome = RunInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing us
    struct rlimit limit {};
    limit.rlim_cur = 64;
    limit.rlim_max = 64;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
    Result<Opened> created = files_.Create("C:\\BULLET.E", support::kReadWriteDenyWrite);
    if (!support::FileOf(created)) return 101;
    int result = 0;
    if (support::FileOf(created)->Write(Bytes(std::string(40, 'n')))) result |= 1;
    if (!support::FileOf(created)->Write(Bytes(std::string(40, 'n')))) result |= 2;
    if (!support::FileOf(created)->Close()) result |= 4;
    return result;
  });
  EXPECT_EQ(outcome, 7) << "1: first write fits, 2: second write fails, 4: Close fails";
  EXPECT_EQ(ReadFile(folder_ / "BULLET.E"), old_content);
  EXPECT_EQ(NamesIn(folder_.path()), (std::vector<std::string>{"BULLET.E", "USERS.DAT"}));
}

TEST_F(PosixSharingTest, AFolderThisUserMayNotReadIsAnErrorNeverAMissingFile) {
  // Root reads every folder: a second user sees what a SysOp's cron job would.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
  support::MakeFolder(folder_ / "SEARCH");  // may be searched, not listed
  WriteFile(folder_ / "SEARCH/users.dat", "records");
  ASSERT_EQ(chmod((folder_ / "SEARCH").c_str(), 0711), 0);
  support::MakeFolder(folder_ / "CLOSED");  // neither
  WriteFile(folder_ / "CLOSED/USERS.DAT", "records");
  ASSERT_EQ(chmod((folder_ / "CLOSED").c_str(), 0700), 0);
  support::MakeFolder(folder_ / "LIST");  // may be listed, its entries not looked at
  WriteFile(folder_ / "LIST/VELMORAN.E", "text");
  ASSERT_EQ(chmod((folder_ / "LIST").c_str(), 0744), 0);

  const int outcome = RunInChild([&] {
    constexpr uid_t kNobody = 65534;
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) return 100;
    PosixFileSystem own_files(support::DriveTable({{"VELMORAN_DRIVE_C", folder_.path()}}));
    auto denied = [](const FileError& error, const std::string& path) {
      return error.code == DosError::kAccessDenied && error.cause.system_error == EACCES &&
             error.cause.path == path;
    };
    auto denied_result = [&](const auto& result, const std::string& path) {
      return !result && denied(result.error(), path);
    };
    int failures = 0;
    // The exact name is missing and the folder cannot be listed for its case.
    if (!denied_result(own_files.Open("C:\\SEARCH\\USERS.DAT", support::kReadDenyNone),
                       folder_ / "SEARCH")) {
      failures |= 1;
    }
    if (!denied_result(own_files.Open("C:\\CLOSED\\USERS.DAT", support::kReadDenyNone),
                       folder_ / "CLOSED/USERS.DAT")) {
      failures |= 2;
    }
    if (!denied_result(own_files.Find("C:\\SEARCH\\*.*", 0x27), folder_ / "SEARCH")) {
      failures |= 4;
    }
    // Not a part of the folder either: no entries, only the error.
    if (!denied_result(own_files.Find("C:\\LIST\\VELMORAN.?", 0x3F), folder_ / "LIST/VELMORAN.E")) {
      failures |= 8;
    }
    return failures;
  });
  EXPECT_EQ(outcome, 0);
}

}  // namespace
}  // namespace platform
