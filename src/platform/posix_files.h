// The DOS file services on Linux: DOS names mapped to Linux paths, DOS sharing modes through
// open file description locks, and bulletins replaced whole through a temporary file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "platform/files.h"

namespace platform {

// Sharing follows DOS through advisory OFD locks over the whole file, so this program, a DOS
// emulator's file sharing, a second run and a SysOp's script that locks all see each other:
// - Open, read only with deny none: fails with a sharing violation while another open file
//   holds a write lock; it takes no lock itself. Other sharing modes hold a read lock.
// - Create (deny write, as the bulletins are written): fails while another open file holds any
//   lock on the existing target, or when the target is read-only (no owner write bit) or not a
//   regular file. The content goes to a temporary file in the target's folder and replaces the
//   target by rename on Close; until then the old target is read-locked, so others may read it
//   but no second writer gets in. A symbolic link is replaced at its target.
class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(EnvLookup getenv);

  OpenAttempt Open(std::string_view path, std::uint8_t open_mode) override;
  OpenAttempt Create(std::string_view path, std::uint8_t open_mode) override;
  std::vector<DirEntry> Find(std::string_view pattern, std::uint8_t attribute_mask,
                             int& dos_error) override;

  // The Linux path that a name as the program built it stands for: the drive mapped, and each
  // component that does not exist with exactly its name looked up without regard to ASCII
  // letter case, as DOS and its emulators do. nullopt for a drive without mapping.
  std::optional<std::string> LinuxPathOf(std::string_view path) const;

 private:
  EnvLookup getenv_;
  unsigned temp_serial_ = 0;
};

}  // namespace platform
