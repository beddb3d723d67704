// SPDX-License-Identifier: MIT
// The stand-in for the DOS file services: open with a decoded open mode, create, read, write,
// close, and find first/next. Names are passed as the program built them (DOS form or Linux).
// Every call that can fail answers with a Result (platform/result.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/file_error.h"
#include "platform/result.h"

namespace platform {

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

// The open modes the program uses (the bytes 0x40 and 0x22).
inline constexpr OpenMode kReadDenyNone{Access::kReadOnly, Sharing::kDenyNone};
inline constexpr OpenMode kReadWriteDenyWrite{Access::kReadWrite, Sharing::kDenyWrite};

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
  // Set when another open file description holds a write lock on the file.
  std::optional<Held> write_lock;
  std::string path;  // the Linux path of the file, for a cause line

  bool HeldForWriting() const { return write_lock.has_value(); }
  bool SameFileAndContent(const FileLook& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           change_seconds == other.change_seconds && change_nanoseconds == other.change_nanoseconds;
  }
};

// An open file. A file from Open reads; a file from Create writes, and its new content
// replaces the named file only when Close succeeds.
class File {
 public:
  virtual ~File() = default;
  // Reads up to buffer.size() bytes at the current position; 0 only at the end of the file.
  // After a failure the position is unchanged.
  virtual Result<std::size_t> Read(std::span<std::uint8_t> buffer) = 0;
  // True when the position has reached the file's current size. When the size cannot be
  // learnt the answer is false and the next Read fails with that error, so a caller that reads
  // while !AtEnd() meets the error instead of a short file.
  virtual bool AtEnd() = 0;
  virtual Result<void> Write(std::span<const std::uint8_t> bytes) = 0;
  // Releases the file; for a created file, makes the written content the file's content. After
  // a failure the named file is as it was before the create.
  virtual Result<void> Close() = 0;
  // A look at a file opened for reading (fstat, and a lock test that takes no lock:
  // F_OFD_GETLK). A created file has nothing to look at: always kAccessDenied.
  virtual Result<FileLook> Look() = 0;

  // Close of a created file in its steps, for a caller that puts several files in place
  // together (output::Publication), so that their syncs follow one another and each folder is
  // synced once. Complete gives the file the permission bits it is to have and sets its content
  // on its way to the disk without waiting, so that the writes of many files overlap and go
  // with one commit of the file system's journal; Sync waits until content and bits are on the
  // disk; Replace then puts the file in place of the named one, as Close does, all but the
  // sync of the folder, which the caller leaves to FileSystem::SyncFolder of Folder() after the
  // last Replace into that folder. The file replaced is let go, and the space it held given
  // back, only when the File goes: after the folder's sync, where it delays nothing a reader
  // waits for. After a failed step the named file is as it was, and the file is released. For a
  // file that was read they do nothing (Replace closes it).
  virtual Result<void> Complete() { return {}; }
  virtual Result<void> Sync() { return {}; }
  virtual Result<void> Replace() { return Close(); }
  // The folder a created file goes into, its links followed; empty for a file that was read.
  virtual const std::string& Folder() const;
  // A created file for everyone to read (the web page's): put in place with mode 0644, whatever
  // the umask and the old file's bits. Before Complete; nothing for a file that was read.
  virtual void MarkForThePublic() {}
};

// What one open or create attempt found: the file, or another process holding it, which a
// retry may outwait. Every failure of the attempt is the Result's error.
using Opened = std::variant<std::unique_ptr<File>, Held>;

// Where a file the run is to write stands, its links followed by the run's rule (see
// FileSystem::FindWritePlace), and what stands there now.
struct WritePlace {
  enum class Kind : std::uint8_t {
    kNothing,  // a new name in a folder that exists
    kFile,     // a regular file
    kFolder,
    kOther,  // a device, FIFO or socket
  };
  // The Linux path: the drive mapped, and each link on the way that the rule lets the run
  // follow replaced by its target, so that no part of it is a symbolic link. As given (mapped)
  // when there was no link on the way.
  std::string path;
  Kind kind = Kind::kNothing;
  std::uint64_t size = 0;  // of a file
  // Which file or folder it is, where there is one.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

struct DirEntry {
  std::string name;  // the name as it stands in the directory
  std::uint8_t attributes = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // One attempt to open an existing file.
  virtual Result<Opened> Open(std::string_view path, OpenMode mode) = 0;
  // One attempt to create the file, or to replace it when it exists, for writing.
  virtual Result<Opened> Create(std::string_view path, OpenMode mode) = 0;
  // Find first and find next in one: every entry matching the DOS wildcard pattern (the last
  // component of `pattern`) and the attribute mask, in byte order of the names; none is DOS's
  // "no more files". An error when the search itself failed (never a part of a folder). A link
  // to nothing and a loop of links are entries too, with the system attribute: the name is
  // there, and an open says why it fails.
  virtual Result<std::vector<DirEntry>> Find(std::string_view pattern,
                                             std::uint8_t attribute_mask) = 0;
  // A look before a Create of `path` that must write a regular file and nothing else: success
  // when the name, its links followed, is a regular file or not taken yet (or anything the
  // create refuses in words of its own, a folder or a missing one); kAccessDenied with cause
  // kNotAFile for a device, FIFO or socket, and for the kernel's names of open descriptors
  // (/dev/stdout, /proc/self/fd/N) that a rename over them would put a file in place of
  // whatever the descriptor is open on, a log or a terminal.
  virtual Result<void> CheckRegularTarget(std::string_view path) = 0;
  // Where a file that the run is to create or open for writing stands, found by the one rule
  // the run follows links by, for every file and folder it writes: each symbolic link on the
  // way (the name's own, each folder's, and every link a link leads to) is followed when it is
  // owned by the running user or root, or when what it leads to is owned by the link's owner;
  // any other link is refused (kAccessDenied, kLinkNotFollowed: the link and its owner), and
  // so is a link to nothing (kDanglingLink) and a way into the kernel's /proc or /sys
  // (kNotAFile: /dev/stdout and /proc/self/fd/N stand for a descriptor, not a file). Also an
  // error for a missing folder on the way (kPathNotFound), a drive without mapping, a name
  // with a NUL byte. The create applies the same rule by itself; this is for a writer that
  // opens the file by its path in a library of its own (SQLite), which then opens
  // WritePlace::path, in which no link is left to follow, with its own no-follow flag.
  virtual Result<WritePlace> FindWritePlace(std::string_view path) = 0;
  // What tells two names, as the program builds them, of one file: equal keys name the same
  // file. Here the ASCII letters upper-cased, as DOS compares names; a file system on a Linux
  // disk maps the drive and looks the folders up case-blind first, and upper-cases only what is
  // not on the disk. nullopt when the name names no place (a drive without mapping).
  virtual std::optional<std::string> SameFileKey(std::string_view path);
  // Makes the folder (a name as the program built it, a DOS path with its drive mapped)
  // unless it is there, a folder or a link to one that FindWritePlace's rule lets the run
  // follow; its parent must be there, reached by the same rule. A new folder is never one that
  // others may write, whatever the umask (0775 less the umask); `for_the_public` (the web
  // page's) makes it 0755, readable by all, whatever the umask. Here every folder is there.
  virtual Result<void> MakeFolder(std::string_view path, bool for_the_public);
  // Makes the names that Replace put into `folder` (a File's Folder()) durable: fsync of the
  // folder. Nothing to report: the files are whole in either case, and only a crash before the
  // folder reaches the disk could bring the old ones back.
  virtual void SyncFolder(const std::string& folder);
};

}  // namespace platform
