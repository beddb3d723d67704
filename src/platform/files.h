// The stand-in for the DOS file services: open with a decoded open mode, create, read, write,
// close, and find first/next. Names are passed as the program built them (DOS form or Linux).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// DOS error codes as the attempts report them. Only kFileNotFound and kPathNotFound say that
// something does not exist; every other failure, an I/O error included, has a code of its own,
// so that no caller can take it for a missing file, the end of a file or the end of a search.
enum class DosError : std::uint8_t {
  kNone = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidAccess = 12,  // an open-mode byte with an access or sharing code DOS does not know
  kNoMoreFiles = 18,
  kWriteFault = 29,
  kReadFault = 30,
  kGeneralFailure = 31,  // any other failure the system reported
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

// A failed attempt: its DOS error code and its cause. code is kNone after a success.
struct FileError {
  DosError code = DosError::kNone;
  Cause cause;

  bool failed() const { return code != DosError::kNone; }
  // True only when the file or a folder of its path does not exist, or its drive has no
  // mapping (nothing can exist there).
  bool IsNotFound() const {
    return code == DosError::kFileNotFound || code == DosError::kPathNotFound;
  }
};

// DOS open-mode bytes the program uses.
inline constexpr std::uint8_t kOpenReadDenyNone = 0x40;        // read only, deny none
inline constexpr std::uint8_t kOpenReadWriteDenyWrite = 0x22;  // read and write, deny write

// The open-mode byte decoded, as DOS itself splits it: bits 0 to 2 the access, bits 4 to 6 the
// sharing, bit 7 set when child processes do not inherit the handle.
enum class Access : std::uint8_t { kReadOnly = 0, kWriteOnly = 1, kReadWrite = 2 };
enum class Sharing : std::uint8_t {
  kCompatibility = 0,
  kDenyReadWrite = 1,
  kDenyWrite = 2,
  kDenyRead = 3,
  kDenyNone = 4,
};
struct OpenMode {
  Access access = Access::kReadOnly;
  Sharing sharing = Sharing::kDenyNone;
  bool not_inherited = false;

  // The byte again, as a call would pass it.
  std::uint8_t Byte() const;
  bool operator==(const OpenMode&) const = default;
};
// nullopt for a byte with bit 3 set or an access or sharing code DOS does not define; DOS
// refuses such an open with kInvalidAccess.
std::optional<OpenMode> DecodeOpenMode(std::uint8_t open_mode);

// DOS file attribute bits, as in a directory entry and a search mask.
inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrHidden = 0x02;
inline constexpr std::uint8_t kAttrSystem = 0x04;
inline constexpr std::uint8_t kAttrVolumeLabel = 0x08;
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;
// A search finds hidden, system and directory entries only when the mask names them.
inline constexpr std::uint8_t kAttrNeedsMask = kAttrHidden | kAttrSystem | kAttrDirectory;

// An open file as it stands at one moment, seen without taking a lock: which file it is (device
// and inode), its size, when its inode last changed, how long ago that was, and whether another
// open file description holds a write lock on a part of it. A write changes the size or the
// change time, so two looks that agree, with no write lock at either, saw no write in between.
struct FileLook {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t change_seconds = 0;
  std::int64_t change_nanoseconds = 0;
  // Milliseconds from the change time to the look, on the clock the system stamps files with;
  // 0 when the change time is not behind it. The change time, not the modification time: a DOS
  // program that copies a file sets the copy's modification time back to the original's, and
  // nothing can set the change time back.
  std::int64_t quiet_ms = 0;
  // The bytes the file system holds for the file (st_blocks). Far more than the size while a
  // truncation frees them, which it does before it stamps the change time: a file truncated a
  // moment ago can show its new size beside its old change time.
  std::uint64_t allocated_bytes = 0;
  // kNone when nobody holds a write lock on the file; kSharingViolation (cause kHeld, with the
  // path) when another open file description does.
  FileError write_lock;
  std::string path;  // the Linux path of the file, for a cause line

  bool HeldForWriting() const { return write_lock.failed(); }
  bool SameFileAndContent(const FileLook& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           change_seconds == other.change_seconds && change_nanoseconds == other.change_nanoseconds;
  }
};

// An open file. A file from Open reads; a file from Create writes, and its new content
// replaces the named file only when Close succeeds. After a failed call, LastError says why.
class File {
 public:
  virtual ~File() = default;
  // Reads up to buffer.size() bytes at the current position; 0 only at the end of the file.
  // nullopt is a failure (LastError), after which the position is unchanged.
  virtual std::optional<std::size_t> Read(std::span<std::uint8_t> buffer) = 0;
  // True when the position has reached the file's current size. When the size cannot be
  // learnt the answer is false and the next Read fails with that error, so a caller that reads
  // while !AtEnd() meets the error instead of a short file.
  virtual bool AtEnd() = 0;
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  // Releases the file; for a created file, makes the written content the file's content.
  // False when that failed, in which case the named file is as it was before the create.
  virtual bool Close() = 0;
  // A look at a file opened for reading (fstat, and a lock test that takes no lock:
  // F_OFD_GETLK); nullopt on a failure (LastError). A created file has nothing to look at:
  // always nullopt, LastError unchanged.
  virtual std::optional<FileLook> Look() = 0;
  // Why the last failed Read, Write, Close or Look failed; code kNone when none has.
  virtual const FileError& LastError() const = 0;
};

struct OpenAttempt {
  std::unique_ptr<File> file;  // set exactly when error.code is kNone
  FileError error;
};

struct DirEntry {
  std::string name;  // the name as it stands in the directory
  std::uint8_t attributes = 0;
};

// Find first and find next in one: the entries found, or why there are none. error.code is
// kNone when entries is not empty, kNoMoreFiles when the search found nothing, and any other
// code when the search itself failed (entries is then empty too: a part of a folder is no
// answer).
struct FindResult {
  std::vector<DirEntry> entries;
  FileError error;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // One attempt to open an existing file.
  virtual OpenAttempt Open(std::string_view path, OpenMode mode) = 0;
  // One attempt to create the file, or to replace it when it exists, for writing.
  virtual OpenAttempt Create(std::string_view path, OpenMode mode) = 0;
  // Every entry matching the DOS wildcard pattern (the last component of `pattern`) and the
  // attribute mask, in byte order of the names. A link to nothing and a loop of links are
  // entries too, with the system attribute: the name is there, and an open says why it fails.
  virtual FindResult Find(std::string_view pattern, std::uint8_t attribute_mask) = 0;
  // A look before a Create of `path` that must write a regular file and nothing else: kNone
  // when the name, its links followed, is a regular file or not taken yet (or anything the
  // create refuses in words of its own, a folder or a missing one); kAccessDenied with cause
  // kNotAFile for a device, FIFO or socket, and for the kernel's names of open descriptors
  // (/dev/stdout, /proc/self/fd/N) that a rename over them would put a file in place of
  // whatever the descriptor is open on, a log or a terminal.
  virtual FileError CheckRegularTarget(std::string_view path) = 0;
  // What tells two names, as the program builds them, of one file: equal keys name the same
  // file. Here the ASCII letters upper-cased, as DOS compares names; a file system on a Linux
  // disk maps the drive and looks the folders up case-blind first. nullopt when the name names
  // no place (a drive without mapping).
  virtual std::optional<std::string> SameFileKey(std::string_view path);
};

}  // namespace platform
