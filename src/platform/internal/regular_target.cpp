// SPDX-License-Identifier: MIT
// The check before a create: links followed by hand, so that each one's own folder is seen.
#include "platform/internal/regular_target.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/internal/system_errors.h"

namespace platform::internal {
namespace {

// Links nest at most this deep, as the kernel allows when it follows them itself.
constexpr int kMaxLinkDepth = 40;

// The kernel's own trees: their names stand for processes, descriptors and settings, none of
// them a file that a rename could replace.
bool InKernelTree(const std::string& path) {
  struct statfs fs {};
  if (statfs(DirName(path).c_str(), &fs) != 0) return false;
  return fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC;
}

FileError NotAFile(const std::string& path) {
  return Failure(DosError::kAccessDenied, Cause::Kind::kNotAFile, path);
}

}  // namespace

Result<void> CheckRegularTarget(const std::string& linux_path) {
  std::string path = linux_path;
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    if (InKernelTree(path)) return NotAFile(path);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return {};  // a new name, or the create's to report
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return {};
    if (!S_ISLNK(st.st_mode)) return NotAFile(path);
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t length = 0;
    for (;;) {
      length = readlink(path.c_str(), target.data(), target.size());
      if (length < 0) return {};
      if (static_cast<std::size_t>(length) < target.size()) break;
      target.resize(target.size() * 2);
    }
    target.resize(static_cast<std::size_t>(length));
    path = (!target.empty() && target.front() == '/') ? target : Join(DirName(path), target);
  }
  return {};
}

}  // namespace platform::internal
