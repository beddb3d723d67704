// SPDX-License-Identifier: MIT
// The created file: a temporary file beside the target, renamed over it when complete.
#include "platform/internal/whole_file_writer.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/internal/account_names.h"
#include "platform/internal/name_lookup.h"
#include "platform/internal/replaced_files.h"
#include "platform/internal/sharing_locks.h"
#include "platform/internal/system_errors.h"
#include "platform/internal/unique_fd.h"
#include "platform/internal/write_place.h"

namespace platform::internal {
namespace {

// A random name that exists is a planted one or a leftover; the next try finds a free one, and
// an endless run of them means something else is wrong.
constexpr int kMaxTempNameAttempts = 100;
constexpr std::string_view kTempPrefix = ".velmoran-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr int kTempRandomDigits = 16;
constexpr time_t kLeftoverAfterSeconds = 60;
// A file for everyone to read, the web page's: a web server reads it, only its owner writes it.
constexpr mode_t kPublicFileMode = 0644;
// A new file: nobody but its owner writes it, whatever the umask allows.
constexpr mode_t kNewFileMode = 0644;
// What a file that replaces another takes over of its bits.
constexpr mode_t kKeptModeBits = 0777 & ~S_IWOTH;

std::string TempName(std::uint64_t random) {
  std::string digits(kTempRandomDigits, '0');
  for (int i = kTempRandomDigits - 1; i >= 0; --i, random >>= 4) {
    digits[static_cast<std::size_t>(i)] = "0123456789abcdef"[random & 0xF];
  }
  return std::string(kTempPrefix) + std::to_string(getpid()) + "-" + digits +
         std::string(kTempSuffix);
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Removes what killed runs left in the folder held by `folder`; see TempFiles.
void RemoveLeftovers(int folder) {
  const Result<std::vector<std::string>> names = ReadNames(folder);
  if (!names) return;
  const time_t now = time(nullptr);
  for (const std::string& name : *names) {
    const pid_t pid = PidOfTempName(name);
    if (pid <= 0 || pid == getpid()) continue;
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or someone else's to judge
    struct stat st {};
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    if (now - st.st_mtime < kLeftoverAfterSeconds) continue;
    unlinkat(folder, name.c_str(), 0);
  }
}

// Gives the new file the owner and group of the one it replaces where the system allows it,
// else the group alone; the failure when not even the group can be kept.
Result<void> KeepOwnerAndGroup(int fd, const struct stat& old, const std::string& target_path) {
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return {};
  // Only root may give a file away; a member of the group may still give it the group.
  if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return {};
  // A file system that refuses every change of owner may still have given it the group.
  struct stat made {};
  if (fstat(fd, &made) == 0 && made.st_gid == old.st_gid) return {};
  FileError refused = Failure(DosError::kAccessDenied, Cause::Kind::kGroupNotKept, target_path);
  refused.cause.account = GroupName(old.st_gid);
  return refused;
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

}  // namespace

void SyncFolder(const std::string& folder) {
  UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) fsync(fd.get());
}

namespace {

class WholeFileWriter : public File {
 public:
  // Made before the temporary file, so that nothing needs to be allocated once it exists.
  // Every name is taken in the folder `place` holds: the one the links were judged on the way
  // to, whatever is renamed meanwhile.
  WholeFileWriter(Place&& place, UniqueFd old_fd)
      : target_path_(std::move(place.path)),
        folder_(std::move(place.folder_path)),
        folder_fd_(std::move(place.folder)),
        target_name_(std::move(place.name)),
        old_fd_(std::move(old_fd)) {}

  int folder_fd() const { return folder_fd_.get(); }

  // Takes over the temporary file; from here on the destructor removes it unless Close put it
  // in place.
  void Adopt(UniqueFd temp_fd, std::string&& temp_name) noexcept {
    fd_ = std::move(temp_fd);
    temp_name_ = std::move(temp_name);
    adopted_ = true;
  }
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  ~WholeFileWriter() override {
    LetGoOfOldFile();
    if (closed_ || !adopted_) return;
    // Abandoned without Close: the old file stays as it was.
    fd_.Reset();
    unlinkat(folder_fd_.get(), temp_name_.c_str(), 0);
  }

  Result<std::size_t> Read(std::span<std::uint8_t>) override {
    return Failure(DosError::kAccessDenied, Cause::Kind::kNone, target_path_);
  }

  bool AtEnd() override { return true; }

  // Nothing to look at: the content is the run's own until Close.
  Result<FileLook> Look() override {
    return Failure(DosError::kAccessDenied, Cause::Kind::kNone, target_path_);
  }

  Result<void> Write(std::span<const std::uint8_t> bytes) override {
    if (closed_) return SystemError(EBADF, target_path_, DosError::kWriteFault);
    // After a failed write the content is incomplete, and stays refused.
    if (write_error_) return *write_error_;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t count = pwrite(fd_.get(), bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(position_ + done));
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        // The content is incomplete now; Close must not let it replace the target. A write
        // that makes no progress has found the disk full.
        write_error_ = SystemError(count < 0 ? errno : ENOSPC, target_path_, DosError::kWriteFault);
        return *write_error_;
      }
      done += static_cast<std::size_t>(count);
    }
    position_ += done;
    return {};
  }

  Result<void> Close() override {
    Result<void> replaced = Replace();
    if (replaced) {
      UniqueFd folder(openat(folder_fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (folder.valid()) fsync(folder.get());
    }
    LetGoOfOldFile();
    return replaced;
  }

  Result<void> Complete() override {
    if (closed_) return SystemError(EBADF, target_path_, DosError::kWriteFault);
    if (completed_) return {};
    int error = 0;  // the errno of the step that failed
    // The permission bits before the sync, so that it takes them to the disk with the content.
    if (!write_error_ && TakeOverPermissions(error)) {
      completed_ = true;
      // Only a hint: a write that fails fails the sync, which says so.
      sync_file_range(fd_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
      return {};
    }
    Abandon();
    if (write_error_) return *write_error_;
    return SystemError(error, target_path_, DosError::kWriteFault);
  }

  Result<void> Sync() override {
    if (Result<void> completed = Complete(); !completed) return completed;
    if (synced_) return {};
    if (fsync(fd_.get()) != 0) {
      const int error = errno;
      Abandon();
      return SystemError(error, target_path_, DosError::kWriteFault);
    }
    synced_ = true;
    return {};
  }

  Result<void> Replace() override {
    if (Result<void> synced = Sync(); !synced) return synced;
    int error = 0;
    if (!Step(
            renameat(folder_fd_.get(), temp_name_.c_str(), folder_fd_.get(), target_name_.c_str()),
            error)) {
      Abandon();
      return SystemError(error, target_path_, DosError::kWriteFault);
    }
    closed_ = true;
    replaced_ = true;
    fd_.Reset();
    return {};
  }

  const std::string& Folder() const override { return folder_; }

  void MarkForThePublic() override { for_the_public_ = true; }

 private:
  static bool Step(int result, int& error) {
    if (result == 0) return true;
    error = errno;
    return false;
  }

  // The file replaced is closed beside the run (internal/replaced_files.h); one that is not
  // replaced is closed here, its lock let go at once.
  void LetGoOfOldFile() noexcept {
    if (replaced_ && old_fd_.valid()) {
      LetGo(std::move(old_fd_));
    } else {
      old_fd_.Reset();
    }
  }

  // The content will not replace the target: the temporary file goes, before anything is
  // allocated, which could throw, and the old file is let go as it was.
  void Abandon() {
    closed_ = true;
    unlinkat(folder_fd_.get(), temp_name_.c_str(), 0);
    fd_.Reset();
    old_fd_.Reset();
  }

  // The new file keeps the old one's permission bits (a new name got 0644 less the umask when
  // the temporary file was made); its owner and group were given at the create. Set-id and
  // sticky bits stay behind: on a file someone else may have made they would be his to choose;
  // so does the bit that lets anybody write it, which no board's file needs.
  bool TakeOverPermissions(int& error) {
    if (for_the_public_) return Step(fchmod(fd_.get(), kPublicFileMode), error);
    if (!old_fd_.valid()) return true;
    struct stat old {};
    if (!Step(fstat(old_fd_.get(), &old), error)) return false;
    return Step(fchmod(fd_.get(), old.st_mode & kKeptModeBits), error);
  }

  UniqueFd fd_;
  std::string temp_name_;
  std::string target_path_;
  std::string folder_;  // the target's, whose entry the rename changes
  UniqueFd folder_fd_;  // that folder, held (O_PATH)
  std::string target_name_;
  UniqueFd old_fd_;  // holds the lock on the file being replaced
  std::uint64_t position_ = 0;
  std::optional<FileError> write_error_;  // the failed write that makes the content incomplete
  bool adopted_ = false;
  bool for_the_public_ = false;  // 0644 whatever the old file's bits
  bool completed_ = false;       // the permission bits taken over
  bool synced_ = false;          // content and permission bits on the disk
  bool closed_ = false;
  bool replaced_ = false;  // renamed over the old file
};

}  // namespace

Result<Opened> CreateWholeFile(const std::string& linux_path, OpenMode mode,
                               TempFiles& temp_files) {
  if (mode.access == Access::kReadOnly) {
    return Failure(DosError::kInvalidAccess, Cause::Kind::kNone, linux_path);
  }
  Result<Place> place = FindPlace(linux_path);
  if (!place) return std::move(place).error();
  const std::string target = place->path;
  const int folder_fd = place->folder.get();
  const int held_lock = HeldLockType(mode.sharing);

  // Opened for writing, though never written: a file this process may not write is refused
  // here, as a truncating create would be, and the write lock below needs it. Not through a
  // link put there since the links were followed.
  UniqueFd old_fd(openat(folder_fd, place->name.c_str(),
                         O_RDWR | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (old_fd.valid()) {
    if (fstat(old_fd.get(), &st) != 0) return SystemError(errno, target);
    if (S_ISDIR(st.st_mode)) return SystemError(EISDIR, target);
    if (!S_ISREG(st.st_mode))
      return Failure(DosError::kAccessDenied, Cause::Kind::kNotAFile, target);
    // The read-only attribute as DOS tests it; root could write the file regardless.
    if ((st.st_mode & S_IWUSR) == 0) {
      return Failure(DosError::kAccessDenied, Cause::Kind::kReadOnly, target);
    }
    // Any lock means a reader or writer that denies writers. The write lock, taken and then
    // changed into the lock held on the same description, leaves no moment in which a second
    // writer could pass the same test.
    Result<std::optional<Held>> locked = TakeLock(old_fd.get(), F_WRLCK, target);
    if (locked && !locked->has_value() && held_lock != F_WRLCK) {
      locked = TakeLock(old_fd.get(), held_lock, target);
    }
    if (!locked) return std::move(locked).error();
    if (locked->has_value()) return std::move(**locked);
  } else if (errno != ENOENT) {
    return SystemError(errno, target);
  }

  // In the target's own folder, so that the rename stays within one file system.
  const std::string folder = place->folder_path;
  if (temp_files.swept_folders.insert(folder).second) RemoveLeftovers(folder_fd);
  const bool replaces = old_fd.valid();
  if (replaces) ReadyToLetGo();
  auto writer = std::make_unique<WholeFileWriter>(std::move(*place), std::move(old_fd));
  for (int attempt = 1;; ++attempt) {
    std::uint64_t random = 0;
    if (const int error = temp_files.random(random); error != 0) {
      return SystemError(error, folder);
    }
    std::string temp_name = TempName(random);
    UniqueFd temp_fd(openat(writer->folder_fd(), temp_name.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
    if (temp_fd.valid()) {
      const int temp = temp_fd.get();
      writer->Adopt(std::move(temp_fd), std::move(temp_name));
      // From here on a refusal leaves the removal of the temporary file to the writer.
      if (replaces) {
        Result<void> kept = KeepOwnerAndGroup(temp, st, target);
        if (!kept) return std::move(kept).error();
      }
      if (held_lock != F_UNLCK) {
        Result<std::optional<Held>> locked = TakeLock(temp, held_lock, folder);
        if (!locked) return std::move(locked).error();
        if (locked->has_value()) return std::move(**locked);
      }
      break;
    }
    if (errno != EEXIST || attempt == kMaxTempNameAttempts) {
      // Named by its folder: the temporary name means nothing to the SysOp.
      FileError error = SystemError(errno, Join(folder, temp_name));
      error.cause.path = folder;
      return error;
    }
  }
  return std::unique_ptr<File>(std::move(writer));
}

int SystemRandom(std::uint64_t& value) {
  for (;;) {
    const ssize_t got = getrandom(&value, sizeof value, 0);
    if (got == static_cast<ssize_t>(sizeof value)) return 0;
    if (got < 0 && errno == EINTR) continue;
    return got < 0 ? errno : EIO;
  }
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
    // The pid in decimal, then the random part in hex digits (earlier versions numbered their
    // files in decimal: those are ours too).
    if (i < dash ? (c < '0' || c > '9') : !IsHexDigit(c)) return 0;
    // Only the digits of the pid count; a number too large for one is nobody's.
    if (i < dash && (pid = pid * 10 + (c - '0')) > 0x7FFFFFFF) return 0;
  }
  return static_cast<pid_t>(pid);
}

}  // namespace platform::internal
