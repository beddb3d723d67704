// SPDX-License-Identifier: MIT
// The retrying open on the real POSIX layer against a second process that holds USERS.DAT
// under a write lock for a moment, as a host does while it writes a record.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dosenv/shared_open.h"
#include "platform/posix_platform.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace dosenv {
namespace {

class HeldFileTest : public ::testing::Test {
 protected:
  HeldFileTest() { support::WriteFile(users_, "records"); }

  support::TempFolder folder_{"velmoran-held"};
  const std::string users_ = folder_ / "USERS.DAT";
};

TEST_F(HeldFileTest, AFileHeldForFiftyMillisecondsOpensWithinTheRetries) {
  platform::PosixPlatform posix;
  Dos dos{posix.services()};
  const support::LockHolder holder(users_, F_WRLCK, 50);
  ASSERT_TRUE(holder.locked());
  platform::Result<DosFile> file =
      OpenRetrying(dos, users_, platform::kReadDenyNone, kHostFileRetry);
  ASSERT_TRUE(file) << static_cast<int>(file.error().code);
  std::uint8_t buffer[16];
  EXPECT_EQ(*file->Read(buffer), 7U);
  EXPECT_TRUE(file->Close());
}

TEST_F(HeldFileTest, AFileHeldThroughoutFailsAsHeld) {
  platform::PosixPlatform posix;
  Dos dos{posix.services()};
  const platform::Result<DosFile> file = [&]() -> platform::Result<DosFile> {
    const support::LockHolder holder(users_, F_WRLCK);
    EXPECT_TRUE(holder.locked());
    return OpenRetrying(dos, users_, platform::kReadDenyNone, kHostFileRetry);
  }();
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().code, platform::DosError::kSharingViolation);
  EXPECT_EQ(file.error().cause.kind, platform::Cause::Kind::kHeld);
  EXPECT_EQ(file.error().cause.path, users_);
}

}  // namespace
}  // namespace dosenv
