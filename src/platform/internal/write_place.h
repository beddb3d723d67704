// SPDX-License-Identifier: MIT
// The one rule by which the run follows symbolic links on the way to a file or folder it
// writes: bulletins, the figures, the web page and its folder, the history and its folder.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/files.h"
#include "platform/internal/unique_fd.h"

namespace platform::internal {

// A name in a folder, reached by the rule below. The folder is held open (O_PATH) as the walk
// found it, so that what is made there goes into that folder even if a name on the way is
// replaced meanwhile: open, create, rename and remove go relative to `folder`.
struct Place {
  UniqueFd folder;
  std::string folder_path;  // DirName(path)
  std::string name;         // the last component of the path
  // The Linux path as given when no link was on the way; else with each link followed replaced
  // by its target, so that no part of it is a link.
  std::string path;
  bool exists = false;  // something that is no link stands at the name
  struct stat st {};    // what stands there, when it exists
  UniqueFd node;        // and held (O_PATH), so that a folder on the way is entered as checked
};

// Walks `linux_path` one component at a time. Every symbolic link on the way, the name's own
// and each folder's, and every link a link leads to, is followed only
// - when it is owned by this process's user or by root, or
// - when what it leads to is owned by the link's owner (SymLinksIfOwnerMatch, as web servers
//   call it): a user's own set-up in his own folders;
// any other link is refused (kAccessDenied, kLinkNotFollowed: the link's path and its owner),
// so that nobody who may write a folder on the way can send the run's writes to a file of his
// choosing. A link whose target does not exist is refused (kDanglingLink, the last link of a
// chain): a link never makes a new name. A folder of the kernel's own trees on the way (/proc,
// /sys, which /dev/stdout leads into) is refused as kNotAFile with the path as walked. A
// missing folder on the way is "path not found" (ENOENT, the folder's path), a file in place
// of a folder ENOTDIR and more than 40 links ELOOP; every other failure keeps its errno.
// Success for a name that exists (anything but a link) or is new in a folder that exists.
Result<Place> FindPlace(const std::string& linux_path);

}  // namespace platform::internal
