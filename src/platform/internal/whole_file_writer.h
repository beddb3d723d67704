// Bulletins replaced whole: the new content goes to a temporary file in the target's folder and
// replaces the target by rename on Close, so a caller downloading it sees the old or the new
// bulletin, never a part. Symbolic links are replaced at their target.
#pragma once

#include <string>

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
// `serial` numbers this process's temporary files.
OpenAttempt CreateWholeFile(const std::string& linux_path, OpenMode mode, unsigned& serial);

}  // namespace platform::internal
