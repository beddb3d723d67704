// SPDX-License-Identifier: MIT
// The walk to a place the run writes: each component opened (O_PATH, never followed) from the
// folder before it, each link judged by its owner and read from the very link judged.
#include "platform/internal/write_place.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/internal/account_names.h"
#include "platform/internal/system_errors.h"

namespace platform::internal {
namespace {

// Links nest at most this deep, as the kernel allows when it follows them itself.
constexpr int kMaxLinks = 40;

std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// `folder` and parts[from, to) joined: the path a failure on the way names.
std::string Joined(std::string folder, const std::vector<std::string>& parts, std::size_t from,
                   std::size_t to) {
  for (std::size_t i = from; i < to; ++i) folder = Join(folder, parts[i]);
  return folder.empty() ? "." : folder;
}

// The kernel's own trees: their names stand for processes, descriptors and settings, and their
// links (/proc/self/fd/1) for whatever a descriptor is open on, none of them a place to write.
bool InKernelTree(int folder) {
  struct statfs fs {};
  if (fstatfs(folder, &fs) != 0) return false;
  return fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC;
}

FileError PathNotFound(const std::string& folder) {
  FileError error = SystemError(ENOENT, folder);
  error.code = DosError::kPathNotFound;
  return error;
}

// The target of the link held by `link`, read from that very link.
Result<std::string> ReadLink(int link, const struct stat& st, const std::string& path) {
  std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
  for (;;) {
    const ssize_t length = readlinkat(link, "", target.data(), target.size());
    if (length < 0) return SystemError(errno, path);
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

class Walker {
 public:
  // The place `path` names, walked from the folder `from` (whose path is `from_path`; AT_FDCWD
  // for the current folder) when it is relative.
  Result<Place> Walk(int from, const std::string& from_path, std::string_view path);

  bool followed() const { return followed_; }

 private:
  // Where the link `name` in `folder`, held by `link`, leads, when the rule lets it be followed.
  Result<Place> Follow(int folder, const std::string& folder_path, const std::string& name,
                       int link, const struct stat& link_st);

  const uid_t self_ = geteuid();
  int links_left_ = kMaxLinks;
  bool followed_ = false;  // a link was on the way
};

Result<Place> Walker::Walk(int from, const std::string& from_path, std::string_view path) {
  const bool absolute = !path.empty() && path.front() == '/';
  UniqueFd folder(absolute || from == AT_FDCWD
                      ? open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC)
                      : fcntl(from, F_DUPFD_CLOEXEC, 0));
  std::string folder_path = absolute ? "/" : from_path;
  if (!folder.valid()) return SystemError(errno, folder_path.empty() ? "." : folder_path);
  std::vector<std::string> parts = Components(path);
  if (parts.empty()) parts.emplace_back(".");  // the folder itself
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string& part = parts[i];
    if (InKernelTree(folder.get())) {
      return Failure(DosError::kAccessDenied, Cause::Kind::kNotAFile,
                     Joined(folder_path, parts, i, parts.size()));
    }
    UniqueFd node(openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!node.valid() || fstat(node.get(), &st) != 0) {
      const int error = errno;
      if (error == ENOENT && last) {
        Place place;
        place.path = Join(folder_path, part);
        place.folder = std::move(folder);
        place.name = part;
        return place;
      }
      if (error == ENOENT) return PathNotFound(Joined(folder_path, parts, i, parts.size() - 1));
      return SystemError(error, Joined(folder_path, parts, i, parts.size()));
    }
    if (S_ISLNK(st.st_mode)) {
      Result<Place> target = Follow(folder.get(), folder_path, part, node.get(), st);
      if (!target || last) return target;
      if (!S_ISDIR(target->st.st_mode)) {
        return SystemError(ENOTDIR, Joined(target->path, parts, i + 1, parts.size()));
      }
      folder = std::move(target->node);
      folder_path = target->path;
      continue;
    }
    if (last) {
      Place place;
      place.path = Join(folder_path, part);
      place.folder = std::move(folder);
      place.name = part;
      place.exists = true;
      place.st = st;
      place.node = std::move(node);
      return place;
    }
    if (!S_ISDIR(st.st_mode)) {
      return SystemError(ENOTDIR, Joined(folder_path, parts, i, parts.size()));
    }
    folder = std::move(node);
    folder_path = Join(folder_path, part);
  }
  return SystemError(ENOENT, std::string(path));  // not reached: the last part returns
}

Result<Place> Walker::Follow(int folder, const std::string& folder_path, const std::string& name,
                             int link, const struct stat& link_st) {
  const std::string link_path = Join(folder_path, name);
  if (--links_left_ < 0) return SystemError(ELOOP, link_path);
  Result<std::string> text = ReadLink(link, link_st, link_path);
  if (!text) return std::move(text).error();
  followed_ = true;
  Result<Place> target = Walk(folder, folder_path, *text);
  const bool trusted = link_st.st_uid == self_ || link_st.st_uid == 0;
  if (!trusted && (!target || !target->exists || target->st.st_uid != link_st.st_uid)) {
    FileError refused = Failure(DosError::kAccessDenied, Cause::Kind::kLinkNotFollowed, link_path);
    refused.cause.account = UserName(link_st.st_uid);
    return refused;
  }
  if (target ? !target->exists : target.error().IsNotFound()) {
    return Failure(DosError::kAccessDenied, Cause::Kind::kDanglingLink, link_path);
  }
  return target;
}

}  // namespace

Result<Place> FindPlace(const std::string& linux_path) {
  // Nothing is named: what the system says of an empty name.
  if (linux_path.empty()) return SystemError(ENOENT, linux_path);
  Walker walker;
  Result<Place> place = walker.Walk(AT_FDCWD, "", linux_path);
  if (!place) return place;
  // Without a link on the way the path stays as given, as every message shows it.
  if (!walker.followed()) place->path = linux_path;
  place->folder_path = DirName(place->path);
  return place;
}

}  // namespace platform::internal
