// SPDX-License-Identifier: MIT
#include "dosenv/cause_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dosenv/run_end.h"
#include "support/fake_platform.h"

namespace dosenv {
namespace {

using platform::Cause;
using platform::DosError;
using platform::FileError;

// Builds the error as the platform layer would report it. The last three arguments matter only to
// some kinds: the drive letter to an unmapped drive, the account to a group or link cause, the
// seconds to a file still being written.
FileError Make(DosError code, Cause::Kind kind, int system_error, std::string path, char drive = 0,
               std::string account = "", int seconds = 0) {
  FileError error;
  error.code = code;
  // The values are matched to the members of Cause by position, so their order here must follow
  // the order of declaration there.
  error.cause = {kind, system_error, std::move(path), drive, std::move(account), seconds};
  return error;
}

// The wording depends on the DOS code as well as on the system error: ENOENT reads "no such file"
// under kFileNotFound but "path not found" under kPathNotFound. The reverse holds too, as
// kAccessDenied covers EACCES, EISDIR and several kinds without any system error, each with its
// own words.
TEST(CauseLineTest, SaysWhatTheSystemReportedAndThePathItTried) {
  const std::string users = "/srv/dosemu/drive_c/BBS/DATA/USERS.DAT";
  struct Case {
    FileError error;
    std::string line;
  };
  // For an unmapped drive the line names the variable to set and leaves the path out. The name
  // with a NUL byte is built with its length of 6, because without it the string would end after
  // C:\A; the byte itself is shown as ^@. An account may be a name or a bare number, and both are
  // printed as given.
  const Case cases[] = {
      {Make(DosError::kFileNotFound, Cause::Kind::kSystemError, ENOENT, users),
       "  (no such file: /srv/dosemu/drive_c/BBS/DATA/USERS.DAT)"},
      {Make(DosError::kPathNotFound, Cause::Kind::kSystemError, ENOENT, users),
       "  (path not found: " + users + ")"},
      {Make(DosError::kPathNotFound, Cause::Kind::kSystemError, ENOTDIR, users),
       "  (path not found (not a folder): " + users + ")"},
      {Make(DosError::kPathNotFound, Cause::Kind::kUnmappedDrive, 0, "C:\\BBS\\KESTRA.CFG", 'C'),
       "  (drive C: has no mapping: set VELMORAN_DRIVE_C)"},
      {Make(DosError::kAccessDenied, Cause::Kind::kSystemError, EACCES, "/b/BULLET.E"),
       "  (permission denied: /b/BULLET.E)"},
      {Make(DosError::kSharingViolation, Cause::Kind::kHeld, 0, users),
       "  (held by another process: " + users + ")"},
      {Make(DosError::kAccessDenied, Cause::Kind::kSystemError, EISDIR, "/b/BULLET.GRE"),
       "  (is a folder: /b/BULLET.GRE)"},
      {Make(DosError::kDiskFull, Cause::Kind::kSystemError, ENOSPC, "/b/BULLET.GRE"),
       "  (no space left on device: /b/BULLET.GRE)"},
      {Make(DosError::kReadFault, Cause::Kind::kSystemError, EIO, users),
       "  (input/output error: " + users + ")"},
      {Make(DosError::kAccessDenied, Cause::Kind::kReadOnly, 0, "/b/BULLET.E"),
       "  (read-only file: /b/BULLET.E)"},
      {Make(DosError::kAccessDenied, Cause::Kind::kNotAFile, 0, "/b/PIPE"),
       "  (not a regular file: /b/PIPE)"},
      {Make(DosError::kWriteFault, Cause::Kind::kSystemError, EFBIG, "/b/BULLET.E"),
       "  (file too large: /b/BULLET.E)"},
      {Make(DosError::kGeneralFailure, Cause::Kind::kNulInName, 0, std::string("C:\\A\0B", 6)),
       "  (name holds a NUL byte: C:\\A^@B)"},
      {Make(DosError::kGeneralFailure, Cause::Kind::kSystemError, ENXIO, "/dev/x"),
       "  (no such device or address: /dev/x)"},
      {Make(DosError::kAccessDenied, Cause::Kind::kGroupNotKept, 0, "/b/BULLET.E", 0, "bbs"),
       "  (group bbs could not be kept: /b/BULLET.E)"},
      {Make(DosError::kAccessDenied, Cause::Kind::kGroupNotKept, 0, "/b/BULLET.E", 0, "4711"),
       "  (group 4711 could not be kept: /b/BULLET.E)"},
      {Make(DosError::kAccessDenied, Cause::Kind::kLinkNotFollowed, 0, "/b/BULLET.E", 0, "mallory"),
       "  (link owned by mallory not followed: /b/BULLET.E)"},
      {Make(DosError::kAccessDenied, Cause::Kind::kDanglingLink, 0, "/b/BULLET.GRE"),
       "  (link points nowhere: /b/BULLET.GRE)"},
      {Make(DosError::kSharingViolation, Cause::Kind::kStillBeingWritten, 0, users, 0, "", 60),
       "  (still being written after 60 s: " + users + ")"},
      {Make(DosError::kSharingViolation, Cause::Kind::kChangedEveryReading, 0, users),
       "  (changed during every reading: " + users + ")"},
  };
  // The expected line serves as the trace too, so a failure names its case even where several
  // share a path.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CauseLine(c.error), c.line);
  }
}

// CauseLine returns the text without a line end, and WriteCauseLine adds the newline. The drive
// letter appears twice, in the message and at the end of the variable's name, so a case with D:
// shows that neither is fixed to C.
TEST(CauseLineTest, IsWrittenAsOneLine) {
  support::RecordingConsole console;
  WriteCauseLine(console,
                 Make(DosError::kPathNotFound, Cause::Kind::kUnmappedDrive, 0, "D:\\X", 'D'));
  EXPECT_EQ(console.output, "  (drive D: has no mapping: set VELMORAN_DRIVE_D)\n");
  // Alone it ends no run: the reset date's note carries one too.
  EXPECT_EQ(console.failure_from, std::string::npos);
}

}  // namespace
}  // namespace dosenv
