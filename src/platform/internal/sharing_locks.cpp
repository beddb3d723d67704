// SPDX-License-Identifier: MIT
// Whole-file OFD locks standing in for SHARE.
#include "platform/internal/sharing_locks.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/internal/system_errors.h"

namespace platform::internal {
namespace {

struct flock WholeFile(int type) {
  struct flock lock {};
  lock.l_type = static_cast<short>(type);
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  return lock;
}

// What a file system without OFD locks answers (an old kernel, NFS without a lock daemon).
bool LocksUnsupported(int error) {
  return error == EINVAL || error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

}  // namespace

Result<std::optional<Held>> TestForConflictingLock(int fd, int type, const std::string& path) {
  struct flock lock = WholeFile(type);
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) {
    if (LocksUnsupported(errno)) return std::nullopt;
    return SystemError(errno, path);
  }
  if (lock.l_type == F_UNLCK) return std::nullopt;
  return Held{path};
}

Result<std::optional<Held>> TakeLock(int fd, int type, const std::string& path) {
  struct flock lock = WholeFile(type);
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return std::nullopt;
  if (errno == EAGAIN || errno == EACCES) return Held{path};
  if (LocksUnsupported(errno)) return std::nullopt;
  return SystemError(errno, path);
}

}  // namespace platform::internal
