// Bulletins replaced whole: the new content goes to a temporary file in the target's folder and
// replaces the target by rename on Close, so a caller downloading it sees the old or the new
// bulletin, never a part. Symbolic links are replaced at their target.
#pragma once

#include <sys/types.h>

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
// Before the first temporary file in a folder, the run removes the temporary files of its own
// naming there that a killed run left: ".velmoran-<pid>-<serial>.tmp" whose process no longer
// exists and that are older than a minute (a run in another PID namespace sharing the folder
// has a pid we cannot see, but writes a bulletin in milliseconds). That sweep is housekeeping:
// what it cannot remove stays, and the create goes on.
struct TempFiles {
  unsigned next_serial = 0;             // numbers this process's temporary files
  std::set<std::string> swept_folders;  // folders already rid of leftovers
};
OpenAttempt CreateWholeFile(const std::string& linux_path, OpenMode mode, TempFiles& temp_files);

// The process id in a temporary file name of this program's own naming, else 0.
pid_t PidOfTempName(std::string_view name);

}  // namespace platform::internal
