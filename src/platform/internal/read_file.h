// SPDX-License-Identifier: MIT
// A file opened for reading at its own position, with every failed call kept for the caller.
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/internal/unique_fd.h"

namespace platform::internal {

std::unique_ptr<File> MakeReadFile(UniqueFd fd, std::string path);

}  // namespace platform::internal
