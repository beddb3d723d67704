// SPDX-License-Identifier: MIT
// The files the run replaced, let go beside it. The last close of a replaced file frees its
// blocks, and a file system that discards freed blocks at once (ext4 mounted with -o discard)
// waits on the disk for that, about a tenth of a millisecond a file: on a thread of its own,
// while the run goes on with its next step. The file is replaced and synced before; its blocks
// are no part of what the run leaves, and a crash meanwhile only leaves them for the file
// system's own recovery to free.
#pragma once

#include "platform/internal/unique_fd.h"

namespace platform::internal {

// Before a file is made that will replace another: the thread that closes them, started once.
// Throws std::bad_alloc without the memory for it; without a thread to be had, the files are
// closed where they are let go.
void ReadyToLetGo();

// Closes `fd`, the last hold on a file that was replaced, soon: at once where there is no
// thread or no room. Never fails.
void LetGo(UniqueFd fd) noexcept;

// Returns once every file let go is closed.
void WaitForLetGo();

}  // namespace platform::internal
