// SPDX-License-Identifier: MIT
// Whether a name the program is about to replace is a regular file: a device, or one of the
// kernel's names for an open descriptor (/dev/stdout), must never be replaced by rename.
#pragma once

#include <string>

#include "platform/files.h"

namespace platform::internal {

// Follows the symbolic links of `linux_path` one by one. kAccessDenied with cause kNotAFile
// (and the path of what is not one) when a link on the way, or the name itself, lies under
// /proc or /sys (/dev/stdout is a link to /proc/self/fd/1, which stands for whatever that
// descriptor is open on), or when the name is a device, FIFO or socket. Success for a regular
// file, a name not taken yet, and everything a create reports in words of its own (a folder,
// a folder missing on the way, a loop of links).
Result<void> CheckRegularTarget(const std::string& linux_path);

}  // namespace platform::internal
