// SPDX-License-Identifier: MIT
// errno values mapped once for every file service, so that an I/O error can never read as a
// missing file somewhere and as a failure elsewhere.
#include "platform/internal/system_errors.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform::internal {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

DosError CodeOf(int error, const std::string& path, DosError otherwise) {
  switch (error) {
    case ENOENT:
      return IsDirectory(DirName(path)) ? DosError::kFileNotFound : DosError::kPathNotFound;
    case ENOTDIR: return DosError::kPathNotFound;
    case EMFILE:
    case ENFILE: return DosError::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return DosError::kAccessDenied;
    case ENOSPC:
    case EDQUOT: return DosError::kDiskFull;
    default: return otherwise;
  }
}

}  // namespace

FileError SystemError(int error, const std::string& path, DosError otherwise) {
  return FileError{CodeOf(error, path, otherwise), {Cause::Kind::kSystemError, error, path, 0, {}}};
}

FileError Failure(DosError code, Cause::Kind kind, const std::string& path) {
  return FileError{code, {kind, 0, path, 0, {}}};
}

FileError UnmappedDrive(std::string_view dos_name) {
  char letter = dos_name.empty() ? '?' : dos_name.front();
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  // DOS itself answers a drive it does not know with "path not found": the name cannot exist.
  return FileError{DosError::kPathNotFound,
                   {Cause::Kind::kUnmappedDrive, 0, std::string(dos_name), letter, {}}};
}

std::string DirName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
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

}  // namespace platform::internal
