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

}  // namespace

FileError SystemError(int error, const std::string& path, DosError otherwise) {
  FileError failure;
  failure.cause = {Cause::Kind::kSystemError, error, path, 0, {}};
  switch (error) {
    case ENOENT:
      failure.code = IsDirectory(DirName(path)) ? DosError::kFileNotFound : DosError::kPathNotFound;
      break;
    case ENOTDIR: failure.code = DosError::kPathNotFound; break;
    case EMFILE:
    case ENFILE: failure.code = DosError::kTooManyOpenFiles; break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: failure.code = DosError::kAccessDenied; break;
    case ENOSPC:
    case EDQUOT: failure.code = DosError::kDiskFull; break;
    default: failure.code = otherwise; break;
  }
  return failure;
}

FileError Failure(DosError code, Cause::Kind kind, const std::string& path) {
  FileError failure;
  failure.code = code;
  failure.cause = {kind, 0, path, 0, {}};
  return failure;
}

FileError UnmappedDrive(std::string_view dos_name) {
  FileError failure;
  // DOS itself answers a drive it does not know with "path not found": the name cannot exist.
  failure.code = DosError::kPathNotFound;
  char letter = dos_name.empty() ? '?' : dos_name.front();
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  failure.cause = {Cause::Kind::kUnmappedDrive, 0, std::string(dos_name), letter, {}};
  return failure;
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
