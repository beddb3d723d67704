// DOS open, create and directory search over Linux files: OFD locks stand in for SHARE, a
// rename stands in for truncating a bulletin in place, so a reader sees the old or the new one.
#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>

namespace platform {
namespace {

constexpr int kDosTooManyOpenFiles = 4;
constexpr int kDosInvalidAccess = 12;

constexpr std::uint8_t kAccessMask = 0x07;
constexpr std::uint8_t kAccessReadOnly = 0;
constexpr std::uint8_t kSharingMask = 0x70;
constexpr std::uint8_t kSharingDenyNone = 0x40;

// Links nest at most this deep, as the kernel allows when it follows them itself.
constexpr int kMaxLinkDepth = 40;

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closing also releases every OFD lock taken through this descriptor.
  bool Reset() {
    if (fd_ < 0) return true;
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_ = -1;
};

struct flock WholeFile(int type) {
  struct flock lock {};
  lock.l_type = static_cast<short>(type);
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  return lock;
}

// True when another open file description, in this process or another, holds a lock that
// would conflict with a lock of `type`. A file system without lock support cannot tell and
// counts as free: sharing is advisory on Linux anyway.
bool OthersHoldConflictingLock(int fd, int type) {
  struct flock lock = WholeFile(type);
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

// False only when the lock is taken by someone else; unsupported locking passes, as above.
bool TakeLock(int fd, int type) {
  struct flock lock = WholeFile(type);
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  return errno != EAGAIN && errno != EACCES;
}

std::string DirName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Join(const std::string& folder, std::string_view name) {
  std::string joined = folder;
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A missing name is "file not found" when its folder exists, else "path not found".
int DosErrorFromErrno(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return IsDirectory(DirName(path)) ? kDosFileNotFound : kDosPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    default:
      return kDosAccessDenied;
  }
}

OpenAttempt Failure(int dos_error) {
  OpenAttempt attempt;
  attempt.dos_error = dos_error;
  return attempt;
}

// The entry of `folder` equal to `name` without regard to ASCII case; of several, the first
// in byte order, so the choice does not depend on the order of the directory.
std::optional<std::string> FindIgnoringCase(const std::string& folder, std::string_view name) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> match;
  while (const dirent* entry = readdir(dir)) {
    std::string_view candidate(entry->d_name);
    if (candidate == "." || candidate == "..") continue;
    if (!EqualsIgnoringAsciiCase(candidate, name)) continue;
    if (!match || candidate < *match) match = std::string(candidate);
  }
  closedir(dir);
  return match;
}

std::string ResolveCase(const std::string& path) {
  std::string resolved = (!path.empty() && path.front() == '/') ? "/" : "";
  bool looking_up = true;  // once a component is missing, nothing below it can exist
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view component(path.data() + start, end - start);
    start = end + 1;
    if (component.empty()) continue;

    std::string candidate = Join(resolved, component);
    struct stat st {};
    if (looking_up && component != "." && component != ".." && lstat(candidate.c_str(), &st) != 0) {
      std::optional<std::string> match =
          FindIgnoringCase(resolved.empty() ? "." : resolved, component);
      if (match) {
        candidate = Join(resolved, *match);
      } else {
        looking_up = false;  // stays as given, so that a new file gets the program's name
      }
    }
    resolved = std::move(candidate);
  }
  return resolved;
}

// The file that a write to `path` ends up in: symbolic links followed, a dangling one too, so
// that a bulletin kept as a link is replaced at its target and the link stays.
std::optional<std::string> FollowLinks(std::string path) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t length = 0;
    for (;;) {
      length = readlink(path.c_str(), target.data(), target.size());
      if (length < 0) return std::nullopt;
      if (static_cast<std::size_t>(length) < target.size()) break;
      target.resize(target.size() * 2);
    }
    target.resize(static_cast<std::size_t>(length));
    path = (!target.empty() && target.front() == '/') ? target : Join(DirName(path), target);
  }
  return std::nullopt;
}

class PosixFile : public File {
 public:
  // A file opened for reading.
  explicit PosixFile(UniqueFd fd) : fd_(std::move(fd)) {}
  // A created file: writes go to the temporary file, which replaces the target on Close.
  PosixFile(UniqueFd temp_fd, std::string temp_path, std::string target_path, UniqueFd old_fd)
      : fd_(std::move(temp_fd)),
        created_(true),
        temp_path_(std::move(temp_path)),
        target_path_(std::move(target_path)),
        old_fd_(std::move(old_fd)) {}
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  ~PosixFile() override {
    if (closed_ || !created_) return;
    // Abandoned without Close: the old file stays as it was.
    fd_.Reset();
    unlink(temp_path_.c_str());
  }

  std::optional<std::size_t> Read(std::span<std::uint8_t> buffer) override {
    if (closed_) return std::nullopt;
    std::size_t total = 0;
    while (total < buffer.size()) {
      ssize_t count = pread(fd_.get(), buffer.data() + total, buffer.size() - total,
                            static_cast<off_t>(position_ + total));
      if (count < 0) {
        if (errno == EINTR) continue;
        if (total == 0) return std::nullopt;  // pread never moved the position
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
    if (closed_ || fstat(fd_.get(), &st) != 0) return true;
    return position_ >= static_cast<std::uint64_t>(st.st_size);
  }

  bool Write(std::span<const std::uint8_t> bytes) override {
    if (closed_ || !created_ || write_failed_) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t count = pwrite(fd_.get(), bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(position_ + done));
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        // The content is incomplete now; Close must not let it replace the target.
        write_failed_ = true;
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
    if (!created_) return fd_.Reset();

    bool ok = !write_failed_ && fsync(fd_.get()) == 0 && TakeOverPermissions() &&
              rename(temp_path_.c_str(), target_path_.c_str()) == 0;
    if (ok) {
      SyncFolder();
    } else {
      unlink(temp_path_.c_str());
    }
    fd_.Reset();
    old_fd_.Reset();
    return ok;
  }

 private:
  // The new file keeps the old one's permission bits (a new name got 0666 less the umask when
  // the temporary file was made), and its owner where the process may set it.
  bool TakeOverPermissions() {
    if (!old_fd_.valid()) return true;
    struct stat old {};
    if (fstat(old_fd_.get(), &old) != 0) return false;
    if (fchown(fd_.get(), old.st_uid, old.st_gid) != 0) {
      // Only root may give a file away; the permission bits still follow.
    }
    return fchmod(fd_.get(), old.st_mode & 07777) == 0;
  }

  // Makes the rename itself durable; the bulletin is already complete either way.
  void SyncFolder() {
    UniqueFd folder(open(DirName(target_path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) fsync(folder.get());
  }

  UniqueFd fd_;
  bool created_ = false;
  std::string temp_path_;
  std::string target_path_;
  UniqueFd old_fd_;  // holds the read lock on the file being replaced
  std::uint64_t position_ = 0;
  bool write_failed_ = false;
  bool closed_ = false;
};

std::uint8_t AttributesOf(std::string_view name, const struct stat& st) {
  std::uint8_t attributes = 0;
  if (S_ISDIR(st.st_mode)) {
    attributes |= kAttrDirectory;
  } else if (S_ISREG(st.st_mode)) {
    attributes |= kAttrArchive;
  } else {
    attributes |= kAttrSystem;  // a device, FIFO or socket: nothing DOS would open as a file
  }
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  if (!name.empty() && name.front() == '.') attributes |= kAttrHidden;
  return attributes;
}

}  // namespace

PosixFileSystem::PosixFileSystem(EnvLookup getenv) : getenv_(std::move(getenv)) {}

std::optional<std::string> PosixFileSystem::LinuxPathOf(std::string_view path) const {
  std::optional<std::string> mapped = DosPathToLinux(path, getenv_);
  if (!mapped) return std::nullopt;
  return ResolveCase(*mapped);
}

OpenAttempt PosixFileSystem::Open(std::string_view path, std::uint8_t open_mode) {
  std::optional<std::string> linux_path = LinuxPathOf(path);
  if (!linux_path) return Failure(kDosPathNotFound);
  if ((open_mode & kAccessMask) != kAccessReadOnly) return Failure(kDosInvalidAccess);

  // Non-blocking only so that a FIFO cannot hang the open; it is refused just below.
  UniqueFd fd(open(linux_path->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return Failure(DosErrorFromErrno(errno, *linux_path));
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Failure(kDosAccessDenied);
  int flags = fcntl(fd.get(), F_GETFL);
  if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return Failure(kDosAccessDenied);
  }

  // A write lock is a writer that denies readers; deny none asks for nothing more.
  if (OthersHoldConflictingLock(fd.get(), F_RDLCK)) return Failure(kDosSharingViolation);
  if ((open_mode & kSharingMask) != kSharingDenyNone && !TakeLock(fd.get(), F_RDLCK)) {
    return Failure(kDosSharingViolation);
  }
  OpenAttempt attempt;
  attempt.file = std::make_unique<PosixFile>(std::move(fd));
  attempt.dos_error = kDosOk;
  return attempt;
}

OpenAttempt PosixFileSystem::Create(std::string_view path, std::uint8_t /*open_mode*/) {
  // Every create writes and denies other writers while it does, as the bulletins' mode 34 asks.
  std::optional<std::string> linux_path = LinuxPathOf(path);
  if (!linux_path) return Failure(kDosPathNotFound);
  std::optional<std::string> target = FollowLinks(*linux_path);
  if (!target) return Failure(kDosPathNotFound);

  // Opened for writing, though never written: a file this process may not write is refused here,
  // as a truncating create would be, and the write lock below needs it.
  UniqueFd old_fd(open(target->c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (old_fd.valid()) {
    struct stat st {};
    if (fstat(old_fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Failure(kDosAccessDenied);
    // The read-only attribute as DOS tests it; root could write the file regardless.
    if ((st.st_mode & S_IWUSR) == 0) return Failure(kDosAccessDenied);
    // Any lock means a reader or writer that denies writers. The write lock, taken and then
    // turned into a read lock on the same description, leaves no moment in which a second
    // writer could pass the same test.
    if (!TakeLock(old_fd.get(), F_WRLCK) || !TakeLock(old_fd.get(), F_RDLCK)) {
      return Failure(kDosSharingViolation);
    }
  } else if (errno != ENOENT) {
    return Failure(DosErrorFromErrno(errno, *target));
  }

  // In the target's own folder, so that the rename stays within one file system.
  std::string folder = DirName(*target);
  UniqueFd temp_fd;
  std::string temp_path;
  for (;;) {
    temp_path = Join(folder, ".velmoran-" + std::to_string(getpid()) + "-" +
                                 std::to_string(temp_serial_++) + ".tmp");
    temp_fd =
        UniqueFd(open(temp_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (temp_fd.valid()) break;
    if (errno != EEXIST) {
      return Failure(errno == ENOENT ? kDosPathNotFound : DosErrorFromErrno(errno, temp_path));
    }
  }
  if (!TakeLock(temp_fd.get(), F_RDLCK)) {
    temp_fd.Reset();
    unlink(temp_path.c_str());
    return Failure(kDosSharingViolation);
  }

  OpenAttempt attempt;
  attempt.file = std::make_unique<PosixFile>(std::move(temp_fd), std::move(temp_path),
                                             std::move(*target), std::move(old_fd));
  attempt.dos_error = kDosOk;
  return attempt;
}

std::vector<DirEntry> PosixFileSystem::Find(std::string_view pattern, std::uint8_t attribute_mask,
                                            int& dos_error) {
  std::vector<DirEntry> entries;
  dos_error = kDosPathNotFound;
  std::optional<std::string> linux_pattern = DosPathToLinux(pattern, getenv_);
  if (!linux_pattern) return entries;

  std::size_t slash = linux_pattern->rfind('/');
  std::string folder = slash == std::string::npos ? "." : DirName(*linux_pattern);
  std::string name_pattern =
      slash == std::string::npos ? *linux_pattern : linux_pattern->substr(slash + 1);
  folder = ResolveCase(folder);

  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return entries;
  // A search for the volume label alone finds nothing: Linux folders have none.
  if (attribute_mask != kAttrVolumeLabel) {
    constexpr std::uint8_t kNeedsMask = kAttrHidden | kAttrSystem | kAttrDirectory;
    while (const dirent* entry = readdir(dir)) {
      std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      if (!MatchesDosPattern(name, name_pattern)) continue;
      struct stat st {};
      // A dangling link names nothing that could be opened.
      if (fstatat(dirfd(dir), entry->d_name, &st, 0) != 0) continue;
      std::uint8_t attributes = AttributesOf(name, st);
      if ((attributes & kNeedsMask & ~attribute_mask) != 0) continue;
      entries.push_back(DirEntry{std::string(name), attributes});
    }
  }
  closedir(dir);

  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  dos_error = entries.empty() ? kDosNoMoreFiles : kDosOk;
  return entries;
}

}  // namespace platform
