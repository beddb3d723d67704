// SPDX-License-Identifier: MIT
// DOS open, create and directory search over Linux files, put together from the parts in
// platform/internal/: name lookup, sharing locks, the read file and the whole-file writer.
#include "platform/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/internal/name_lookup.h"
#include "platform/internal/read_file.h"
#include "platform/internal/regular_target.h"
#include "platform/internal/replaced_files.h"
#include "platform/internal/sharing_locks.h"
#include "platform/internal/system_errors.h"
#include "platform/internal/unique_fd.h"
#include "platform/internal/whole_file_writer.h"
#include "platform/internal/write_place.h"

namespace platform {
namespace {

using internal::Failure;
using internal::SystemError;
using internal::UniqueFd;

// A folder the run makes: nobody but its owner and group writes it, whatever the umask allows;
// the web page's is read by a web server, whatever the umask takes away.
constexpr mode_t kNewFolderMode = 0775;
constexpr mode_t kPublicFolderMode = 0755;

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

void UpcaseAscii(std::string& text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
}

}  // namespace

PosixFileSystem::PosixFileSystem(EnvLookup getenv) : getenv_(std::move(getenv)) {}

PosixFileSystem::~PosixFileSystem() { internal::WaitForLetGo(); }

Result<std::string> PosixFileSystem::LinuxPathOf(std::string_view path) const {
  if (HoldsNul(path)) {
    return Failure(DosError::kGeneralFailure, Cause::Kind::kNulInName, std::string(path));
  }
  std::optional<std::string> mapped = DosPathToLinux(path, getenv_);
  if (!mapped) return internal::UnmappedDrive(path);
  return internal::ResolveCase(*mapped);
}

std::optional<std::string> PosixFileSystem::SameFileKey(std::string_view path) {
  if (HoldsNul(path)) return std::nullopt;
  const std::optional<std::string> mapped = DosPathToLinux(path, getenv_);
  if (!mapped) return std::nullopt;
  // The key's last name is upper-cased whatever its case on the disk, so only its folders are
  // looked up (a name not on the disk would cost a listing of its folder).
  const std::size_t slash = mapped->find_last_of('/');
  const std::string_view last_name = slash == std::string::npos
                                         ? std::string_view(*mapped)
                                         : std::string_view(*mapped).substr(slash + 1);
  const bool plain_last = !last_name.empty() && last_name != "." && last_name != "..";
  const std::string looked_up = !plain_last ? *mapped
                                : slash == std::string::npos
                                    ? std::string()
                                    : mapped->substr(0, slash == 0 ? 1 : slash);
  const Result<internal::ResolvedPath> resolved = internal::ResolveCaseParts(looked_up);
  if (!resolved) return std::nullopt;
  // What is not on the disk yet will be found case-blind once it is made, folders as files.
  std::string named = resolved->path;
  UpcaseAscii(named, resolved->found);
  if (plain_last) {
    if (!named.empty() && named.back() != '/') named += '/';
    named += last_name;
  }
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(named, error);
  if (error) return std::nullopt;
  absolute = absolute.lexically_normal();
  std::string last = absolute.filename().string();
  UpcaseAscii(last, 0);
  return (absolute.parent_path() / last).string();
}

Result<void> PosixFileSystem::MakeFolder(std::string_view path, bool for_the_public) {
  Result<std::string> linux_path = LinuxPathOf(path);
  if (!linux_path) return std::move(linux_path).error();
  Result<internal::Place> place = internal::FindPlace(*linux_path);
  if (!place) return std::move(place).error();
  if (place->exists) {
    if (S_ISDIR(place->st.st_mode)) return {};
    return SystemError(EEXIST, place->path);
  }
  const int folder = place->folder.get();
  const char* name = place->name.c_str();
  if (mkdirat(folder, name, for_the_public ? kPublicFolderMode : kNewFolderMode) != 0) {
    const int error = errno;
    // Another run may have made it meanwhile.
    struct stat st {};
    if (error == EEXIST && fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode)) {
      return {};
    }
    return SystemError(error, place->path);
  }
  if (!for_the_public) return {};
  // Readable by a web server whatever the umask took away.
  UniqueFd made(openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!made.valid() || fchmod(made.get(), kPublicFolderMode) != 0) {
    return SystemError(errno, place->path);
  }
  return {};
}

Result<WritePlace> PosixFileSystem::FindWritePlace(std::string_view path) {
  Result<std::string> linux_path = LinuxPathOf(path);
  if (!linux_path) return std::move(linux_path).error();
  Result<internal::Place> place = internal::FindPlace(*linux_path);
  if (!place) return std::move(place).error();
  WritePlace found{.path = std::move(place->path)};
  if (!place->exists) return found;
  const struct stat& st = place->st;
  found.kind = S_ISREG(st.st_mode)   ? WritePlace::Kind::kFile
               : S_ISDIR(st.st_mode) ? WritePlace::Kind::kFolder
                                     : WritePlace::Kind::kOther;
  if (found.kind == WritePlace::Kind::kFile) found.size = static_cast<std::uint64_t>(st.st_size);
  found.device = static_cast<std::uint64_t>(st.st_dev);
  found.inode = static_cast<std::uint64_t>(st.st_ino);
  return found;
}

Result<Opened> PosixFileSystem::Open(std::string_view path, OpenMode mode) {
  Result<std::string> linux_path = LinuxPathOf(path);
  if (!linux_path) return std::move(linux_path).error();
  const std::string& name = *linux_path;
  const bool deny_none = mode.sharing == Sharing::kDenyNone;
  if (mode.access != Access::kReadOnly || mode.sharing == Sharing::kDenyRead ||
      mode.sharing == Sharing::kDenyReadWrite) {
    return Failure(DosError::kInvalidAccess, Cause::Kind::kNone, name);
  }

  // Non-blocking only so that a FIFO cannot hang the open; it is refused just below.
  UniqueFd fd(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return SystemError(errno, name);
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return SystemError(errno, name);
  if (S_ISDIR(st.st_mode)) return SystemError(EISDIR, name);
  if (!S_ISREG(st.st_mode)) return Failure(DosError::kAccessDenied, Cause::Kind::kNotAFile, name);
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return SystemError(errno, name);
  }

  // A write lock is a writer that denies readers; deny none asks for nothing more.
  Result<std::optional<Held>> shared = internal::TestForConflictingLock(fd.get(), F_RDLCK, name);
  if (shared && !shared->has_value() && !deny_none) {
    shared = internal::TakeLock(fd.get(), F_RDLCK, name);
  }
  if (!shared) return std::move(shared).error();
  if (shared->has_value()) return std::move(**shared);
  return internal::MakeReadFile(std::move(fd), name);
}

Result<Opened> PosixFileSystem::Create(std::string_view path, OpenMode mode) {
  Result<std::string> linux_path = LinuxPathOf(path);
  if (!linux_path) return std::move(linux_path).error();
  return internal::CreateWholeFile(*linux_path, mode, temp_files_);
}

void PosixFileSystem::SyncFolder(const std::string& folder) { internal::SyncFolder(folder); }

Result<void> PosixFileSystem::CheckRegularTarget(std::string_view path) {
  const Result<std::string> linux_path = LinuxPathOf(path);
  if (!linux_path) return {};  // the create says so in its own words
  return internal::CheckRegularTarget(*linux_path);
}

Result<std::vector<DirEntry>> PosixFileSystem::Find(std::string_view pattern,
                                                    std::uint8_t attribute_mask) {
  if (HoldsNul(pattern)) {
    return Failure(DosError::kGeneralFailure, Cause::Kind::kNulInName, std::string(pattern));
  }
  std::optional<std::string> linux_pattern = DosPathToLinux(pattern, getenv_);
  if (!linux_pattern) return internal::UnmappedDrive(pattern);

  const std::size_t slash = linux_pattern->rfind('/');
  const std::string name_pattern =
      slash == std::string::npos ? *linux_pattern : linux_pattern->substr(slash + 1);
  Result<std::string> folder =
      internal::ResolveCase(slash == std::string::npos ? "." : internal::DirName(*linux_pattern));
  if (!folder) return std::move(folder).error();

  Result<std::vector<std::string>> listing = internal::ReadNames(*folder);
  if (!listing) {
    FileError error = std::move(listing).error();
    // A folder that is missing, or a file where a folder should be, is DOS's "path not found".
    if (error.IsNotFound()) error.code = DosError::kPathNotFound;
    return error;
  }
  std::vector<std::string>& names = *listing;
  std::sort(names.begin(), names.end());
  std::vector<DirEntry> entries;
  for (const std::string& name : names) {
    if (!MatchesDosPattern(name, name_pattern)) continue;
    const std::string entry_path = internal::Join(*folder, name);
    struct stat st {};
    if (stat(entry_path.c_str(), &st) != 0) {
      const int stat_error = errno;
      if (stat_error != ENOENT && stat_error != ENOTDIR && stat_error != ELOOP) {
        return SystemError(stat_error, entry_path);
      }
      // A link to nothing, or a loop of links, is still an entry of the folder: the SysOp put
      // it there, and opening it tells why it cannot be read. It shows as a system entry, as
      // nothing DOS would open as a file. An entry removed since the listing is gone.
      if (lstat(entry_path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
    }
    const std::uint8_t attributes = AttributesOf(name, st);
    if (!MatchesAttributeMask(attributes, attribute_mask)) continue;
    entries.push_back(DirEntry{name, attributes});
  }
  return entries;
}

}  // namespace platform
