// SPDX-License-Identifier: MIT
// What a failed system call becomes at the DOS file services: a DOS error code and the cause
// (errno and the Linux path) that the SysOp is shown.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform::internal {

// `error` is the errno of a call on `path`. ENOENT is "file not found" when the folder of
// `path` exists, else "path not found"; ENOTDIR is "path not found". Errors of access map to
// kAccessDenied, a full disk to kDiskFull, and everything else to `otherwise`, never to a
// code that says "not found".
FileError SystemError(int error, const std::string& path,
                      DosError otherwise = DosError::kGeneralFailure);

// A failure that is not an errno: the read-only attribute, a device where a file was expected,
// a NUL byte in a name.
FileError Failure(DosError code, Cause::Kind kind, const std::string& path);

// The drive letter of a DOS name that has no VELMORAN_DRIVE_<letter>.
FileError UnmappedDrive(std::string_view dos_name);

// The folder part of a Linux path ("." when there is none) and a name joined to a folder.
std::string DirName(const std::string& path);
std::string Join(const std::string& folder, std::string_view name);

}  // namespace platform::internal
