// SPDX-License-Identifier: MIT
// Causes in words: the system's own wording where the SysOp knows it, for the errors a board's
// files meet; the C library's description for the rest.
#include "dosenv/cause_line.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace dosenv {
namespace {

using Kind = platform::Cause::Kind;
using platform::DosError;

// Words chosen here read the same on every system; an errno without a case falls through to the C
// library's description below. The path is not added here, since CauseText appends it.
std::string SystemErrorText(const platform::FileError& error) {
  switch (error.cause.system_error) {
    // ENOENT alone does not say which part of the path is missing, so the DOS code beside it
    // decides: kPathNotFound gives "path not found", any other code "no such file".
    case ENOENT: return error.code == DosError::kPathNotFound ? "path not found" : "no such file";
    case ENOTDIR: return "path not found (not a folder)";
    case EACCES:
    case EPERM: return "permission denied";
    case EROFS: return "read-only file system";
    case EISDIR: return "is a folder";
    case ENOSPC: return "no space left on device";
    case EDQUOT: return "disk quota exceeded";
    case EFBIG: return "file too large";
    case EIO: return "input/output error";
    case EMFILE:
    case ENFILE: return "too many open files";
    case ENAMETOOLONG: return "name too long";
    case ELOOP: return "too many levels of symbolic links";
    case EEXIST: return "file exists";
    default: break;
  }
  // strerrordesc_np does not depend on the locale: the line reads the same under any LANG.
  const char* description = strerrordesc_np(error.cause.system_error);
  // The library answers null for a number it does not know, and a std::string must not be built
  // from null; the number itself is shown then, as in "error 9999".
  std::string text = description != nullptr ? std::string(description)
                                            : "error " + std::to_string(error.cause.system_error);
  // Lowers only the first letter, to match the wordings above: "Broken pipe" becomes "broken
  // pipe". The empty test must come first because text[0] is read next.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

// The fallback wording for a failure whose cause is kNone, where only the DOS code is known. A
// code without a case reads "failed".
std::string CodeText(DosError code) {
  switch (code) {
    case DosError::kFileNotFound: return "no such file";
    case DosError::kPathNotFound: return "path not found";
    case DosError::kInvalidAccess: return "open mode not allowed";
    case DosError::kSharingViolation: return "held by another process";
    case DosError::kAccessDenied: return "access denied";
    default: return "failed";
  }
}

// Makes a NUL visible, so that a name holding A, NUL, B prints as "A^@B" instead of carrying the
// raw byte to the console.
std::string Shown(std::string_view path) {
  std::string shown;
  for (char c : path) {
    if (c == '\0') {
      shown += "^@";
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

// Each kind with a wording returns from its case; kNone leaves the switch for the DOS code's
// words. A new kind needs its own case, or its line would show no more than that code.
std::string CauseText(const platform::FileError& error) {
  const platform::Cause& cause = error.cause;
  const std::string path = Shown(cause.path);
  switch (cause.kind) {
    case Kind::kUnmappedDrive: {
      const std::string drive(1, cause.drive);
      return "drive " + drive + ": has no mapping: set VELMORAN_DRIVE_" + drive;
    }
    case Kind::kSystemError: return SystemErrorText(error) + ": " + path;
    case Kind::kHeld: return "held by another process: " + path;
    case Kind::kReadOnly: return "read-only file: " + path;
    case Kind::kNotAFile: return "not a regular file: " + path;
    case Kind::kNulInName: return "name holds a NUL byte: " + path;
    case Kind::kGroupNotKept: return "group " + cause.account + " could not be kept: " + path;
    case Kind::kLinkNotFollowed: return "link owned by " + cause.account + " not followed: " + path;
    case Kind::kDanglingLink: return "link points nowhere: " + path;
    case Kind::kStillBeingWritten:
      return "still being written after " + std::to_string(cause.seconds) + " s: " + path;
    case Kind::kChangedEveryReading: return "changed during every reading: " + path;
    case Kind::kNone: break;
  }
  // Without a path the colon is dropped as well: "access denied" alone, not "access denied: ".
  return path.empty() ? CodeText(error.code) : CodeText(error.code) + ": " + path;
}

}  // namespace

std::string CauseLine(const platform::FileError& error) { return "  (" + CauseText(error) + ")"; }

void WriteCauseLine(platform::Console& console, const platform::FileError& error) {
  console.Write(CauseLine(error));
  console.EndLine();
}

}  // namespace dosenv
