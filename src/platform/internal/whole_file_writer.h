// SPDX-License-Identifier: MIT
// Bulletins replaced whole: the new content goes to a temporary file in the target's folder and
// replaces the target by rename on Close, so a caller downloading it sees the old or the new
// bulletin, never a part. Symbolic links that the run may follow are replaced at their target.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform::internal {

// One attempt to create `linux_path` for writing with the access and sharing of `mode`.
// Sharing is kept through OFD locks on the existing target and on the temporary file:
// - the attempt fails while another open file holds any lock on the existing target (a reader
//   or writer that denies writers), when the target has the read-only attribute (no owner write
//   bit), when this process may not write it, or when it is not a regular file;
// - until Close, deny write (and compatibility mode) hold a read lock, so others may read the
//   old bulletin but no second writer gets in; deny read and deny read/write hold a write lock;
//   deny none holds nothing.
// The links on the way, the name's own and its folders', are followed by the run's one rule
// (FindPlace, internal/write_place.h): a link that another user planted where he may write is
// refused (kLinkNotFollowed), so that the run never writes a file of his choosing, and so is a
// link to nothing (kDanglingLink): a file is never created through a link. The temporary file
// is made, and renamed, in the folder the walk held open.
// The temporary file gets the owner and group of the file it replaces where the system allows
// it, else the group alone (the run's user is a member of it); when not even the group can be
// kept the attempt fails (kGroupNotKept), since a bulletin that the host can no longer read is
// worse than yesterday's. On Close it gets the old file's permission bits, 0777 less the bit
// that lets anybody write it: never a set-user-ID, set-group-ID or sticky bit that someone else
// put on the old file. A new name gets 0644 less the umask, never writable by group or others
// whatever the umask; a file marked for the public (File::MarkForThePublic) gets 0644, new or
// not.
// The temporary file's name is ".velmoran-<pid>-<random>.tmp", <random> 16 hex digits that
// nobody can foresee, so that names planted beforehand cannot block the run; one that exists
// is passed over for another.
// Before the first temporary file in a folder, the run removes the temporary files of its own
// naming there that a killed run left: ".velmoran-<pid>-<hex digits>.tmp" whose process no
// longer exists and that are older than a minute (a run in another PID namespace sharing the
// folder has a pid we cannot see, but writes a bulletin in milliseconds). That sweep is
// housekeeping: what it cannot remove stays, and the create goes on.

// Fills `value` with random bits; 0, or the errno of the failure.
using RandomSource = int (*)(std::uint64_t& value);
int SystemRandom(std::uint64_t& value);  // the kernel's random source

struct TempFiles {
  RandomSource random = SystemRandom;   // the unforeseeable part of each temporary name
  std::set<std::string> swept_folders;  // folders already rid of leftovers
};
Result<Opened> CreateWholeFile(const std::string& linux_path, OpenMode mode, TempFiles& temp_files);

// Makes the renames into `folder` durable; see FileSystem::SyncFolder.
void SyncFolder(const std::string& folder);

// The process id in a temporary file name of this program's own naming, else 0.
pid_t PidOfTempName(std::string_view name);

}  // namespace platform::internal
