// SPDX-License-Identifier: MIT
// The DOS file services on Linux: DOS names mapped to Linux paths and looked up without regard
// to case, DOS sharing modes through open file description locks, and bulletins replaced whole
// through a temporary file. The parts live in platform/internal/, one file per concern.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "platform/files.h"
#include "platform/internal/whole_file_writer.h"

namespace platform {

// - Open: read-only access only. Deny none finds the file Held while another open file holds
//   a write lock and takes no lock itself; deny write and compatibility mode hold a
//   read lock; deny read and deny read/write, which would need a write lock on a file opened
//   for reading, are refused as an invalid access.
// - Create: see internal/whole_file_writer.h.
// - Every failure keeps its cause: the errno and the Linux path, or the unmapped drive.
class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(EnvLookup getenv);
  // Once every file it replaced is let go (internal/replaced_files.h).
  ~PosixFileSystem() override;

  Result<Opened> Open(std::string_view path, OpenMode mode) override;
  Result<Opened> Create(std::string_view path, OpenMode mode) override;
  Result<std::vector<DirEntry>> Find(std::string_view pattern,
                                     std::uint8_t attribute_mask) override;
  Result<void> CheckRegularTarget(std::string_view path) override;
  Result<WritePlace> FindWritePlace(std::string_view path) override;
  // The Linux path, absolute and without "." or "..", with the ASCII letters upper-cased in its
  // last component and in every component from the first that is not on the disk: a file or
  // folder that is not there yet is found case-blind once it is made.
  std::optional<std::string> SameFileKey(std::string_view path) override;
  Result<void> MakeFolder(std::string_view path, bool for_the_public) override;
  void SyncFolder(const std::string& folder) override;

  // The Linux path that a name as the program built it stands for: the drive mapped, and each
  // component that does not exist with exactly its name looked up without regard to ASCII
  // letter case, as DOS and its emulators do. An error for a drive without mapping, a name with
  // a NUL byte, or a folder on the way that cannot be read.
  Result<std::string> LinuxPathOf(std::string_view path) const;

 private:
  EnvLookup getenv_;
  internal::TempFiles temp_files_;
};

}  // namespace platform
