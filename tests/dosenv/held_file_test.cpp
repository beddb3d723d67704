// The retrying open on the real POSIX layer against a second process that holds USERS.DAT
// under a write lock for a moment, as a host does while it writes a record.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dosenv/shared_open.h"
#include "platform/posix_platform.h"

namespace dosenv {
namespace {

class HeldFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/velmoran-held-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    users_ = folder_ + "/USERS.DAT";
    const int fd = open(users_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "records", 7), 7);
    close(fd);
  }
  void TearDown() override {
    unlink(users_.c_str());
    rmdir(folder_.c_str());
  }

  // A child that takes a write lock, says so, and lets go after `hold_ms`.
  pid_t HoldWriteLock(int hold_ms) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      const int fd = open(users_.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const char status = fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 'L' : 'F';
      if (write(ready[1], &status, 1) != 1) _exit(1);
      usleep(static_cast<useconds_t>(hold_ms) * 1000);
      _exit(0);  // closing the descriptor lets go of the lock
    }
    close(ready[1]);
    char status = 'F';
    const bool locked = read(ready[0], &status, 1) == 1 && status == 'L';
    close(ready[0]);
    return locked ? pid : -1;
  }

  std::string folder_;
  std::string users_;
};

TEST_F(HeldFileTest, AFileHeldForFiftyMillisecondsOpensWithinTheRetries) {
  platform::PosixPlatform posix;
  Dos dos{posix.services()};
  const pid_t holder = HoldWriteLock(50);
  ASSERT_GT(holder, 0);
  DosFile file(users_);
  const bool opened =
      OpenRecordsRetrying(dos, file, 1, platform::kOpenReadDenyNone, kHostFileRetry);
  int status = 0;
  waitpid(holder, &status, 0);
  ASSERT_TRUE(opened) << static_cast<int>(file.error().code);
  std::uint8_t buffer[16];
  EXPECT_EQ(file.Read(buffer), 7U);
  EXPECT_TRUE(file.Close());
}

TEST_F(HeldFileTest, AFileHeldThroughoutFailsAsHeld) {
  platform::PosixPlatform posix;
  Dos dos{posix.services()};
  const pid_t holder = HoldWriteLock(1000);
  ASSERT_GT(holder, 0);
  DosFile file(users_);
  const bool opened =
      OpenRecordsRetrying(dos, file, 1, platform::kOpenReadDenyNone, kHostFileRetry);
  kill(holder, SIGKILL);
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_FALSE(opened);
  EXPECT_EQ(file.error().code, platform::DosError::kSharingViolation);
  EXPECT_EQ(file.error().cause.kind, platform::Cause::Kind::kHeld);
  EXPECT_EQ(file.error().cause.path, users_);
}

}  // namespace
}  // namespace dosenv
