// DOS sharing through advisory OFD locks over the whole file, so that this program, a DOS
// emulator's file sharing, a second run and a SysOp's script that locks all see each other.
#pragma once

#include <string>

#include "platform/files.h"

namespace platform::internal {

// kNone when no other open file description, in this process or another, holds a lock that
// would conflict with a lock of `type` (F_RDLCK or F_WRLCK); kSharingViolation (cause kHeld)
// when one does. A file system without lock support cannot tell and counts as free: sharing
// is advisory on Linux anyway. Any other failure of the test is an error of its own.
FileError TestForConflictingLock(int fd, int type, const std::string& path);

// Takes (or, with F_UNLCK, drops) a lock over the whole file on this description: kNone when
// taken or when the file system has no locks, kSharingViolation when someone else holds one,
// any other failure as an error of its own.
FileError TakeLock(int fd, int type, const std::string& path);

}  // namespace platform::internal
