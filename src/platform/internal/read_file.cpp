// SPDX-License-Identifier: MIT
// Reads through pread at a position of our own, so that a failed read leaves it unchanged.
#include "platform/internal/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "platform/internal/sharing_locks.h"
#include "platform/internal/system_errors.h"

namespace platform::internal {
namespace {

constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// Read after the fstat, so that a change stamped in between counts as just made. Asked of the
// kernel directly rather than through the C library: the change time is the kernel's stamp,
// and a wrapper that shows the program another time of day (faketime) must not make a file
// look older or younger than it is.
std::int64_t QuietMs(const struct timespec& changed) {
  struct timespec now {};
  if (syscall(SYS_clock_gettime, CLOCK_REALTIME, &now) != 0) return 0;
  const std::int64_t nanoseconds =
      (static_cast<std::int64_t>(now.tv_sec) - static_cast<std::int64_t>(changed.tv_sec)) *
          kNanosecondsPerSecond +
      (static_cast<std::int64_t>(now.tv_nsec) - static_cast<std::int64_t>(changed.tv_nsec));
  return nanoseconds > 0 ? nanoseconds / kNanosecondsPerMillisecond : 0;
}

class ReadFile : public File {
 public:
  ReadFile(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  Result<std::size_t> Read(std::span<std::uint8_t> buffer) override {
    if (closed_) return SystemError(EBADF, path_, DosError::kReadFault);
    if (pending_) {
      FileError pending = std::move(*pending_);
      pending_.reset();
      return pending;
    }
    std::size_t total = 0;
    while (total < buffer.size()) {
      const ssize_t count = pread(fd_.get(), buffer.data() + total, buffer.size() - total,
                                  static_cast<off_t>(position_ + total));
      if (count < 0) {
        if (errno == EINTR) continue;
        // What was read stands; the failing part is asked for again by the next read.
        if (total == 0) return SystemError(errno, path_, DosError::kReadFault);
        break;
      }
      if (count == 0) break;
      total += static_cast<std::size_t>(count);
    }
    position_ += total;
    return total;
  }

  bool AtEnd() override {
    // Asked anew each time: the host may append to the file while it is being scanned.
    struct stat st {};
    if (closed_) return true;
    if (fstat(fd_.get(), &st) != 0) {
      pending_ = SystemError(errno, path_, DosError::kReadFault);
      return false;
    }
    return position_ >= static_cast<std::uint64_t>(st.st_size);
  }

  Result<void> Write(std::span<const std::uint8_t>) override {
    return SystemError(EBADF, path_, DosError::kAccessDenied);
  }

  Result<void> Close() override {
    if (closed_) return SystemError(EBADF, path_, DosError::kReadFault);
    closed_ = true;
    if (fd_.Reset()) return {};
    return SystemError(errno, path_, DosError::kReadFault);
  }

  Result<FileLook> Look() override {
    struct stat st {};
    if (closed_) return SystemError(EBADF, path_, DosError::kReadFault);
    if (fstat(fd_.get(), &st) != 0) return SystemError(errno, path_, DosError::kReadFault);
    // A read lock is refused only by a write lock, so this asks just that, and takes nothing.
    Result<std::optional<Held>> lock = TestForConflictingLock(fd_.get(), F_RDLCK, path_);
    if (!lock) return std::move(lock).error();
    return FileLook{.device = static_cast<std::uint64_t>(st.st_dev),
                    .inode = static_cast<std::uint64_t>(st.st_ino),
                    .size = static_cast<std::uint64_t>(st.st_size),
                    .change_seconds = static_cast<std::int64_t>(st.st_ctim.tv_sec),
                    .change_nanoseconds = static_cast<std::int64_t>(st.st_ctim.tv_nsec),
                    .quiet_ms = QuietMs(st.st_ctim),
                    .allocated_bytes = static_cast<std::uint64_t>(st.st_blocks) * 512U,
                    .write_lock = std::move(*lock),
                    .path = path_};
  }

 private:
  UniqueFd fd_;
  std::string path_;
  std::uint64_t position_ = 0;
  std::optional<FileError> pending_;  // a failure of AtEnd, reported by the next Read
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<File> MakeReadFile(UniqueFd fd, std::string path) {
  return std::make_unique<ReadFile>(std::move(fd), std::move(path));
}

}  // namespace platform::internal
