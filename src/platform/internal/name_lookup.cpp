// SPDX-License-Identifier: MIT
// Case-blind lookup of path components, with every failure of the folder reads kept.
#include "platform/internal/name_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "platform/dos_names.h"
#include "platform/internal/system_errors.h"

namespace platform::internal {

namespace {

// Every name of `dir`, which it closes; `folder` names it in an error.
Result<std::vector<std::string>> NamesOf(DIR* dir, const std::string& folder) {
  std::vector<std::string> names;
  int error = 0;
  for (;;) {
    errno = 0;  // readdir tells the end from an error only through errno
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  closedir(dir);
  if (error != 0) return SystemError(error, folder);
  return names;
}

}  // namespace

Result<std::vector<std::string>> ReadNames(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return SystemError(errno, folder);
  return NamesOf(dir, folder);
}

Result<std::vector<std::string>> ReadNames(int folder) {
  const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return SystemError(errno, ".");
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    close(fd);
    return SystemError(error, ".");
  }
  return NamesOf(dir, ".");
}

Result<std::string> ResolveCase(const std::string& path) {
  Result<ResolvedPath> resolved = ResolveCaseParts(path);
  if (!resolved) return std::move(resolved).error();
  return std::move(resolved->path);
}

Result<ResolvedPath> ResolveCaseParts(const std::string& path) {
  std::string resolved = (!path.empty() && path.front() == '/') ? "/" : "";
  bool looking_up = true;
  std::size_t found = 0;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view component(path.data() + start, end - start);
    start = end + 1;
    if (component.empty()) continue;

    std::string candidate = Join(resolved, component);
    struct stat st {};
    if (looking_up && component != "." && component != ".." && lstat(candidate.c_str(), &st) != 0) {
      if (errno == ENOTDIR) {
        found = resolved.size();
        looking_up = false;  // below a file nothing exists; the open says "path not found"
      } else if (errno != ENOENT) {
        return SystemError(errno, candidate);
      } else {
        Result<std::vector<std::string>> listing = ReadNames(resolved.empty() ? "." : resolved);
        if (!listing && !listing.error().IsNotFound()) return std::move(listing).error();
        // A folder that is not there has no names: the component is new.
        const std::vector<std::string> names =
            listing ? std::move(*listing) : std::vector<std::string>();
        std::optional<std::string> match;
        for (const std::string& name : names) {
          if (EqualsIgnoringAsciiCase(name, component) && (!match || name < *match)) match = name;
        }
        if (match) {
          candidate = Join(resolved, *match);
        } else {
          found = resolved.size();
          looking_up = false;
        }
      }
    }
    resolved = std::move(candidate);
  }
  if (looking_up) found = resolved.size();
  return ResolvedPath{std::move(resolved), found};
}

}  // namespace platform::internal
