// SPDX-License-Identifier: MIT
// The line that tells the SysOp why a file could not be opened, read or written: what the
// system reported for the last attempt and the Linux path it tried.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/files.h"

namespace dosenv {

// Two blanks, then the cause in parentheses, for example
//   "  (no such file: /srv/dosemu/drive_c/BBS/DATA/USERS.DAT)"
//   "  (drive C: has no mapping: set VELMORAN_DRIVE_C)"
//   "  (held by another process: /srv/dosemu/drive_c/BBS/DATA/USERS.DAT)"
//   "  (link owned by mallory not followed: /srv/bbs/BULLET.E)"
// The path's bytes are shown as they are, a NUL byte as "^@".
std::string CauseLine(const platform::FileError& error);

// Writes CauseLine(error) and ends the line: the caller puts it directly after its message's
// last non-empty line.
void WriteCauseLine(platform::Console& console, const platform::FileError& error);

}  // namespace dosenv
