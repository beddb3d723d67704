// SPDX-License-Identifier: MIT
// DOS sharing through advisory OFD locks over the whole file, so that this program, a DOS
// emulator's file sharing, a second run and a SysOp's script that locks all see each other.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"

namespace platform::internal {

// Whether another open file description, in this process or another, holds a lock that would
// conflict with a lock of `type` (F_RDLCK or F_WRLCK): nullopt when none does, Held when one
// does. A file system without lock support cannot tell and counts as free: sharing is advisory
// on Linux anyway. Any other failure of the test is the error.
Result<std::optional<Held>> TestForConflictingLock(int fd, int type, const std::string& path);

// Takes (or, with F_UNLCK, drops) a lock over the whole file on this description: nullopt when
// taken or when the file system has no locks, Held when someone else holds one; any other
// failure is the error.
Result<std::optional<Held>> TakeLock(int fd, int type, const std::string& path);

}  // namespace platform::internal
