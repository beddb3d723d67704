// DOS open, create and directory search over Linux files, put together from the parts in
// platform/internal/: name lookup, sharing locks, the read file and the whole-file writer.
#include "platform/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/internal/name_lookup.h"
#include "platform/internal/read_file.h"
#include "platform/internal/regular_target.h"
#include "platform/internal/sharing_locks.h"
#include "platform/internal/system_errors.h"
#include "platform/internal/unique_fd.h"
#include "platform/internal/whole_file_writer.h"

namespace platform {
namespace {

using internal::Failure;
using internal::SystemError;
using internal::UniqueFd;

OpenAttempt Refused(FileError error) {
  OpenAttempt attempt;
  attempt.error = std::move(error);
  return attempt;
}

// A NUL byte would end the path the system sees: it could name a different file.
bool HoldsNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

std::uint8_t AttributesOf(std::string_view name, const struct stat& st) {
  std::uint8_t attributes = 0;
  if (S_ISDIR(st.st_mode)) {
    attributes |= kAttrDirectory;
  } else if (S_ISREG(st.st_mode)) {
    attributes |= kAttrArchive;
  } else {
    // A device, FIFO or socket, or a link to nothing: nothing DOS would open as a file.
    attributes |= kAttrSystem;
  }
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  if (!name.empty() && name.front() == '.') attributes |= kAttrHidden;
  return attributes;
}

}  // namespace

PosixFileSystem::PosixFileSystem(EnvLookup getenv) : getenv_(std::move(getenv)) {}

PosixFileSystem::LinuxPath PosixFileSystem::LinuxPathOf(std::string_view path) const {
  if (HoldsNul(path)) {
    return {{}, Failure(DosError::kGeneralFailure, Cause::Kind::kNulInName, std::string(path))};
  }
  std::optional<std::string> mapped = DosPathToLinux(path, getenv_);
  if (!mapped) return {{}, internal::UnmappedDrive(path)};
  internal::LookedUp looked_up = internal::ResolveCase(*mapped);
  return {std::move(looked_up.path), std::move(looked_up.error)};
}

std::optional<std::string> PosixFileSystem::SameFileKey(std::string_view path) {
  const LinuxPath linux_path = LinuxPathOf(path);
  if (linux_path.error.failed()) return std::nullopt;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(linux_path.path, error);
  if (error) return std::nullopt;
  absolute = absolute.lexically_normal();
  std::string last = absolute.filename().string();
  for (char& c : last) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return (absolute.parent_path() / last).string();
}

OpenAttempt PosixFileSystem::Open(std::string_view path, OpenMode mode) {
  LinuxPath linux_path = LinuxPathOf(path);
  if (linux_path.error.failed()) return Refused(std::move(linux_path.error));
  const std::string& name = linux_path.path;
  const bool deny_none = mode.sharing == Sharing::kDenyNone;
  if (mode.access != Access::kReadOnly || mode.sharing == Sharing::kDenyRead ||
      mode.sharing == Sharing::kDenyReadWrite) {
    return Refused(Failure(DosError::kInvalidAccess, Cause::Kind::kNone, name));
  }

  // Non-blocking only so that a FIFO cannot hang the open; it is refused just below.
  UniqueFd fd(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return Refused(SystemError(errno, name));
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return Refused(SystemError(errno, name));
  if (S_ISDIR(st.st_mode)) return Refused(SystemError(EISDIR, name));
  if (!S_ISREG(st.st_mode)) {
    return Refused(Failure(DosError::kAccessDenied, Cause::Kind::kNotAFile, name));
  }
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return Refused(SystemError(errno, name));
  }

  // A write lock is a writer that denies readers; deny none asks for nothing more.
  FileError shared = internal::TestForConflictingLock(fd.get(), F_RDLCK, name);
  if (!shared.failed() && !deny_none) shared = internal::TakeLock(fd.get(), F_RDLCK, name);
  if (shared.failed()) return Refused(std::move(shared));
  OpenAttempt attempt;
  attempt.file = internal::MakeReadFile(std::move(fd), name);
  return attempt;
}

OpenAttempt PosixFileSystem::Create(std::string_view path, OpenMode mode) {
  LinuxPath linux_path = LinuxPathOf(path);
  if (linux_path.error.failed()) return Refused(std::move(linux_path.error));
  return internal::CreateWholeFile(linux_path.path, mode, temp_files_);
}

FileError PosixFileSystem::CheckRegularTarget(std::string_view path) {
  const LinuxPath linux_path = LinuxPathOf(path);
  if (linux_path.error.failed()) return {};  // the create says so in its own words
  return internal::CheckRegularTarget(linux_path.path);
}

FindResult PosixFileSystem::Find(std::string_view pattern, std::uint8_t attribute_mask) {
  FindResult result;
  if (HoldsNul(pattern)) {
    result.error =
        Failure(DosError::kGeneralFailure, Cause::Kind::kNulInName, std::string(pattern));
    return result;
  }
  std::optional<std::string> linux_pattern = DosPathToLinux(pattern, getenv_);
  if (!linux_pattern) {
    result.error = internal::UnmappedDrive(pattern);
    return result;
  }

  const std::size_t slash = linux_pattern->rfind('/');
  const std::string name_pattern =
      slash == std::string::npos ? *linux_pattern : linux_pattern->substr(slash + 1);
  internal::LookedUp folder =
      internal::ResolveCase(slash == std::string::npos ? "." : internal::DirName(*linux_pattern));
  if (folder.error.failed()) {
    result.error = std::move(folder.error);
    return result;
  }

  std::vector<std::string> names;
  FileError listing = internal::ReadNames(folder.path, names);
  if (listing.failed()) {
    // A folder that is missing, or a file where a folder should be, is DOS's "path not found".
    if (listing.IsNotFound()) listing.code = DosError::kPathNotFound;
    result.error = std::move(listing);
    return result;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!MatchesDosPattern(name, name_pattern)) continue;
    const std::string entry_path = internal::Join(folder.path, name);
    struct stat st {};
    if (stat(entry_path.c_str(), &st) != 0) {
      const int stat_error = errno;
      if (stat_error != ENOENT && stat_error != ENOTDIR && stat_error != ELOOP) {
        result.entries.clear();
        result.error = SystemError(stat_error, entry_path);
        return result;
      }
      // A link to nothing, or a loop of links, is still an entry of the folder: the SysOp put
      // it there, and opening it tells why it cannot be read. It shows as a system entry, as
      // nothing DOS would open as a file. An entry removed since the listing is gone.
      if (lstat(entry_path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
    }
    const std::uint8_t attributes = AttributesOf(name, st);
    if (!MatchesAttributeMask(attributes, attribute_mask)) continue;
    result.entries.push_back(DirEntry{name, attributes});
  }
  if (result.entries.empty()) {
    result.error = Failure(DosError::kNoMoreFiles, Cause::Kind::kNone, folder.path);
  }
  return result;
}

}  // namespace platform
