// SPDX-License-Identifier: MIT
// Why a file service failed: the DOS error code the program decides on and the cause in the terms
// of the system underneath, which the SysOp is shown. A FileError always stands for a failure;
// what is no failure (a search that found nothing, a file another process holds for a moment)
// has values of its own (an empty list of entries, Held).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// DOS error codes as the attempts report them. Only kFileNotFound and kPathNotFound say that
// something does not exist; every other failure, an I/O error included, has a code of its own,
// so that no caller can take it for a missing file or the end of a file.
enum class DosError : std::uint8_t {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,   // a file used after it was closed
  kInvalidAccess = 12,  // an access or sharing that the service does not offer
  kWriteFault = 29,
  kReadFault = 30,
  kGeneralFailure = 31,  // any other failure the system reported
  // A file another process still held when the attempts ran out, or kept writing meanwhile.
  kSharingViolation = 32,
  kDiskFull = 39,
};

// What went wrong in one attempt, in the terms of the system underneath: for the line that tells
// the SysOp why. The DOS error code is what the program decides on; this is what it shows.
struct Cause {
  enum class Kind : std::uint8_t {
    kNone,
    kSystemError,    // `system_error` is the errno the system reported for `path`
    kUnmappedDrive,  // the name's drive letter `drive` has no VELMORAN_DRIVE_<letter>
    kHeld,           // another process holds a lock that this access conflicts with
    kReadOnly,       // the file has the DOS read-only attribute (no owner write bit)
    kNotAFile,       // a device, FIFO or socket where a file was expected
    kNulInName,      // the name holds a NUL byte, which no Linux path can
    kGroupNotKept,   // the new file could not be given the group `account` of the file it replaces
    kLinkNotFollowed,  // a symbolic link owned by `account`, whom this run does not trust
    kDanglingLink,     // a symbolic link whose target does not exist
    // Another process that takes no lock kept writing the file:
    kStillBeingWritten,    // it did not come to rest within the `seconds` waited for it
    kChangedEveryReading,  // every reading of it found it rewritten
  };
  Kind kind = Kind::kNone;
  int system_error = 0;
  std::string path;  // the Linux path tried; for kUnmappedDrive and kNulInName the name given
  char drive = 0;    // upper-case drive letter, for kUnmappedDrive
  // For kGroupNotKept the group, for kLinkNotFollowed the link's owner: the name, or the number
  // when the system has no name for it.
  std::string account;
  int seconds = 0;  // for kStillBeingWritten
};

// A failed attempt: its DOS error code and its cause.
struct FileError {
  DosError code;
  Cause cause;

  // True only when the file or a folder of its path does not exist, or its drive has no
  // mapping (nothing can exist there).
  bool IsNotFound() const {
    return code == DosError::kFileNotFound || code == DosError::kPathNotFound;
  }
};

// Another open file description, in this process or another, holds a lock that the access
// conflicts with (for a reader, a write lock). No failure of the file: a moment to wait out.
struct Held {
  std::string path;  // the Linux path of the file held

  // The failure it becomes when the waiting is over and the file is held still.
  FileError AsError() const {
    return FileError{DosError::kSharingViolation, Cause{Cause::Kind::kHeld, 0, path, 0, {}, 0}};
  }
};

}  // namespace platform
