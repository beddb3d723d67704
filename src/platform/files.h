// The stand-in for the DOS file services: open with an open-mode byte, create, read, write,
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

// DOS error codes as the attempts report them; 0 means success.
inline constexpr int kDosOk = 0;
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosNoMoreFiles = 18;
inline constexpr int kDosSharingViolation = 32;

// DOS open-mode bytes the program uses.
inline constexpr std::uint8_t kOpenReadDenyNone = 64;   // 40h: read only, deny none
inline constexpr std::uint8_t kOpenReadWriteDenyWrite = 34;  // 22h: read/write, deny write

// DOS file attribute bits, as in a directory entry and a search mask.
inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrHidden = 0x02;
inline constexpr std::uint8_t kAttrSystem = 0x04;
inline constexpr std::uint8_t kAttrVolumeLabel = 0x08;
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;

// An open file. A file from Open reads; a file from Create writes, and its new content
// replaces the named file only when Close succeeds.
class File {
 public:
  virtual ~File() = default;
  // Reads up to buffer.size() bytes at the current position. nullopt is an I/O error, after
  // which the position is unchanged.
  virtual std::optional<std::size_t> Read(std::span<std::uint8_t> buffer) = 0;
  // True when the position has reached the file's current size.
  virtual bool AtEnd() = 0;
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  // Releases the file; for a created file, makes the written content the file's content.
  // False when that failed, in which case the named file is as it was before the create.
  virtual bool Close() = 0;
};

struct OpenAttempt {
  std::unique_ptr<File> file;  // set exactly when dos_error is kDosOk
  int dos_error = kDosFileNotFound;
};

struct DirEntry {
  std::string name;  // the name as it stands in the directory
  std::uint8_t attributes = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // One attempt to open an existing file with a DOS open-mode byte.
  virtual OpenAttempt Open(std::string_view path, std::uint8_t open_mode) = 0;
  // One attempt to create the file, or to replace it when it exists, for writing.
  virtual OpenAttempt Create(std::string_view path, std::uint8_t open_mode) = 0;
  // Find first and find next in one call: every entry matching the DOS wildcard pattern (the
  // last component of `pattern`) and the attribute mask, in byte order of the names. An empty
  // result comes with a DOS error code (18 no more files, 3 path not found, ...).
  virtual std::vector<DirEntry> Find(std::string_view pattern, std::uint8_t attribute_mask,
                                     int& dos_error) = 0;
};

}  // namespace platform
