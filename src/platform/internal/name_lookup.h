// SPDX-License-Identifier: MIT
// Finding a DOS name on a Linux disk: a component that does not exist with exactly its name is
// looked up without regard to ASCII letter case, as DOS and its emulators do.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files.h"

namespace platform::internal {

// The names in `folder`, "." and ".." left out, in the order of the directory; an error when
// the folder cannot be opened or read to its end (never a part of it).
Result<std::vector<std::string>> ReadNames(const std::string& folder);
// The same of the folder held by the descriptor `folder` (O_PATH will do).
Result<std::vector<std::string>> ReadNames(int folder);

// Each component of a Linux path that does not exist is replaced by the entry of its folder
// equal to it without regard to ASCII case (of several, the first in byte order, so the choice
// does not depend on the order of the directory). Once a component is missing the rest stays
// as given, so that a new file gets the program's name. A folder that cannot be searched or
// read is an error, not a missing name.
Result<std::string> ResolveCase(const std::string& path);

// ResolveCase's path, and how much of it is on the disk: path[0, found) names what exists,
// the rest stays as given.
struct ResolvedPath {
  std::string path;
  std::size_t found = 0;
};
Result<ResolvedPath> ResolveCaseParts(const std::string& path);

}  // namespace platform::internal
