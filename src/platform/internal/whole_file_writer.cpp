// The created file: a temporary file beside the target, renamed over it when complete.
#include "platform/internal/whole_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/internal/name_lookup.h"
#include "platform/internal/sharing_locks.h"
#include "platform/internal/system_errors.h"
#include "platform/internal/unique_fd.h"

namespace platform::internal {
namespace {

// Links nest at most this deep, as the kernel allows when it follows them itself.
constexpr int kMaxLinkDepth = 40;
// A name of our own pattern that exists is another run's or a leftover; a few tries with the
// next serial find a free one, and an endless run of them means something else is wrong.
constexpr int kMaxTempNameAttempts = 100;
constexpr std::string_view kTempPrefix = ".velmoran-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr time_t kLeftoverAfterSeconds = 60;

std::string TempName(unsigned serial) {
  return std::string(kTempPrefix) + std::to_string(getpid()) + "-" + std::to_string(serial) +
         std::string(kTempSuffix);
}

// Removes what killed runs left in `folder`; see TempFiles.
void RemoveLeftovers(const std::string& folder) {
  std::vector<std::string> names;
  if (ReadNames(folder, names).failed()) return;
  const time_t now = time(nullptr);
  for (const std::string& name : names) {
    const pid_t pid = PidOfTempName(name);
    if (pid <= 0 || pid == getpid()) continue;
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or someone else's to judge
    const std::string path = Join(folder, name);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime < kLeftoverAfterSeconds) continue;
    unlink(path.c_str());
  }
}

struct Followed {
  std::string path;
  FileError error;
};

// The file that a write to `path` ends up in: symbolic links followed, a dangling one too, so
// that a bulletin kept as a link is replaced at its target and the link stays.
Followed FollowLinks(std::string path) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return {path, {}};  // a new name, or a dangling link's target
      return {{}, SystemError(errno, path)};
    }
    if (!S_ISLNK(st.st_mode)) return {path, {}};
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t length = 0;
    for (;;) {
      length = readlink(path.c_str(), target.data(), target.size());
      if (length < 0) return {{}, SystemError(errno, path)};
      if (static_cast<std::size_t>(length) < target.size()) break;
      target.resize(target.size() * 2);
    }
    target.resize(static_cast<std::size_t>(length));
    path = (!target.empty() && target.front() == '/') ? target : Join(DirName(path), target);
  }
  return {{}, SystemError(ELOOP, path)};
}

// The lock a created file holds until Close, after the test that no one else holds any.
int HeldLockType(Sharing sharing) {
  switch (sharing) {
    case Sharing::kDenyNone: return F_UNLCK;
    case Sharing::kDenyRead:
    case Sharing::kDenyReadWrite: return F_WRLCK;
    case Sharing::kCompatibility:
    case Sharing::kDenyWrite: break;
  }
  return F_RDLCK;
}

class WholeFileWriter : public File {
 public:
  // Made before the temporary file, so that nothing needs to be allocated once it exists.
  WholeFileWriter(std::string target_path, UniqueFd old_fd)
      : target_path_(std::move(target_path)), old_fd_(std::move(old_fd)) {}

  // Takes over the temporary file; from here on the destructor removes it unless Close put it
  // in place.
  void Adopt(UniqueFd temp_fd, std::string&& temp_path) noexcept {
    fd_ = std::move(temp_fd);
    temp_path_ = std::move(temp_path);
    adopted_ = true;
  }
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  ~WholeFileWriter() override {
    if (closed_ || !adopted_) return;
    // Abandoned without Close: the old file stays as it was.
    fd_.Reset();
    unlink(temp_path_.c_str());
  }

  std::optional<std::size_t> Read(std::span<std::uint8_t>) override {
    last_error_ = Failure(DosError::kAccessDenied, Cause::Kind::kNone, target_path_);
    return std::nullopt;
  }

  bool AtEnd() override { return true; }

  // Nothing to look at: the content is the run's own until Close. last_error_ is left alone,
  // as it also stops further writes.
  std::optional<FileLook> Look() override { return std::nullopt; }

  bool Write(std::span<const std::uint8_t> bytes) override {
    if (closed_ || last_error_.failed()) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t count = pwrite(fd_.get(), bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(position_ + done));
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        // The content is incomplete now; Close must not let it replace the target. A write
        // that makes no progress has found the disk full.
        last_error_ = SystemError(count < 0 ? errno : ENOSPC, target_path_, DosError::kWriteFault);
        return false;
      }
      done += static_cast<std::size_t>(count);
    }
    position_ += done;
    return true;
  }

  bool Close() override {
    if (closed_) return false;
    closed_ = true;
    int error = 0;  // the errno of the step that failed
    const bool ok = !last_error_.failed() && Step(fsync(fd_.get()), error) &&
                    TakeOverPermissions(error) &&
                    Step(rename(temp_path_.c_str(), target_path_.c_str()), error);
    // The temporary file goes before anything is allocated, which could throw.
    if (!ok) unlink(temp_path_.c_str());
    fd_.Reset();
    old_fd_.Reset();
    if (ok) {
      SyncFolder();
    } else if (error != 0) {
      last_error_ = SystemError(error, target_path_, DosError::kWriteFault);
    }
    return ok;
  }

  const FileError& LastError() const override { return last_error_; }

 private:
  static bool Step(int result, int& error) {
    if (result == 0) return true;
    error = errno;
    return false;
  }

  // The new file keeps the old one's permission bits (a new name got 0666 less the umask when
  // the temporary file was made), and its owner where the process may set it.
  bool TakeOverPermissions(int& error) {
    if (!old_fd_.valid()) return true;
    struct stat old {};
    if (!Step(fstat(old_fd_.get(), &old), error)) return false;
    if (fchown(fd_.get(), old.st_uid, old.st_gid) != 0) {
      // Only root may give a file away; the permission bits still follow.
    }
    return Step(fchmod(fd_.get(), old.st_mode & 07777), error);
  }

  // Makes the rename itself durable; the bulletin is already complete either way.
  void SyncFolder() {
    UniqueFd folder(open(DirName(target_path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) fsync(folder.get());
  }

  UniqueFd fd_;
  std::string temp_path_;
  std::string target_path_;
  UniqueFd old_fd_;  // holds the lock on the file being replaced
  std::uint64_t position_ = 0;
  FileError last_error_;
  bool adopted_ = false;
  bool closed_ = false;
};

OpenAttempt Refused(FileError error) {
  OpenAttempt attempt;
  attempt.error = std::move(error);
  return attempt;
}

}  // namespace

OpenAttempt CreateWholeFile(const std::string& linux_path, OpenMode mode, TempFiles& temp_files) {
  if (mode.access == Access::kReadOnly) {
    return Refused(Failure(DosError::kInvalidAccess, Cause::Kind::kNone, linux_path));
  }
  Followed target = FollowLinks(linux_path);
  if (target.error.failed()) return Refused(std::move(target.error));
  const int held_lock = HeldLockType(mode.sharing);

  // Opened for writing, though never written: a file this process may not write is refused
  // here, as a truncating create would be, and the write lock below needs it.
  UniqueFd old_fd(open(target.path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (old_fd.valid()) {
    struct stat st {};
    if (fstat(old_fd.get(), &st) != 0) return Refused(SystemError(errno, target.path));
    if (S_ISDIR(st.st_mode)) return Refused(SystemError(EISDIR, target.path));
    if (!S_ISREG(st.st_mode)) {
      return Refused(Failure(DosError::kAccessDenied, Cause::Kind::kNotAFile, target.path));
    }
    // The read-only attribute as DOS tests it; root could write the file regardless.
    if ((st.st_mode & S_IWUSR) == 0) {
      return Refused(Failure(DosError::kAccessDenied, Cause::Kind::kReadOnly, target.path));
    }
    // Any lock means a reader or writer that denies writers. The write lock, taken and then
    // changed into the lock held on the same description, leaves no moment in which a second
    // writer could pass the same test.
    FileError locked = TakeLock(old_fd.get(), F_WRLCK, target.path);
    if (!locked.failed() && held_lock != F_WRLCK) {
      locked = TakeLock(old_fd.get(), held_lock, target.path);
    }
    if (locked.failed()) return Refused(std::move(locked));
  } else if (errno != ENOENT) {
    return Refused(SystemError(errno, target.path));
  }

  // In the target's own folder, so that the rename stays within one file system.
  const std::string folder = DirName(target.path);
  if (temp_files.swept_folders.insert(folder).second) RemoveLeftovers(folder);
  auto writer = std::make_unique<WholeFileWriter>(std::move(target.path), std::move(old_fd));
  for (int attempt = 1;; ++attempt) {
    std::string temp_path = Join(folder, TempName(temp_files.next_serial++));
    UniqueFd temp_fd(
        open(temp_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (temp_fd.valid()) {
      const int temp = temp_fd.get();
      writer->Adopt(std::move(temp_fd), std::move(temp_path));
      if (held_lock != F_UNLCK) {
        FileError locked = TakeLock(temp, held_lock, folder);
        if (locked.failed()) return Refused(std::move(locked));  // the writer removes it
      }
      break;
    }
    if (errno != EEXIST || attempt == kMaxTempNameAttempts) {
      // Named by its folder: the temporary name means nothing to the SysOp.
      FileError error = SystemError(errno, temp_path);
      error.cause.path = folder;
      return Refused(std::move(error));
    }
  }
  OpenAttempt attempt;
  attempt.file = std::move(writer);
  return attempt;
}

pid_t PidOfTempName(std::string_view name) {
  if (name.size() < kTempPrefix.size() + kTempSuffix.size() ||
      name.substr(0, kTempPrefix.size()) != kTempPrefix ||
      name.substr(name.size() - kTempSuffix.size()) != kTempSuffix) {
    return 0;
  }
  const std::string_view middle =
      name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
  const std::size_t dash = middle.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == middle.size()) return 0;
  long long pid = 0;
  for (std::size_t i = 0; i < middle.size(); ++i) {
    const char c = middle[i];
    if (i == dash) continue;
    if (c < '0' || c > '9') return 0;
    // Only the digits of the pid count; a number too large for one is nobody's.
    if (i < dash && (pid = pid * 10 + (c - '0')) > 0x7FFFFFFF) return 0;
  }
  return static_cast<pid_t>(pid);
}

}  // namespace platform::internal
