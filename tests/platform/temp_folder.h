// Test helpers for the POSIX platform: a real temporary folder under /tmp, small file helpers
// and a drive table standing in for the environment.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "platform/files.h"

namespace platform::testing {

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::string& path() const { return path_; }
  // path() joined with a relative name.
  std::string operator/(std::string_view name) const;

 private:
  std::string path_;
};

void WriteFile(const std::string& path, std::string_view content, mode_t mode = 0644);
std::string ReadFile(const std::string& path);
void MakeFolder(const std::string& path);
mode_t PermissionsOf(const std::string& path);
// The names in a folder, "." and ".." left out, in byte order.
std::vector<std::string> NamesIn(const std::string& folder);

std::vector<std::uint8_t> Bytes(std::string_view text);
// Reads an open file to its end in small pieces.
std::string ReadAll(File& file);

// The two open modes the program uses, decoded.
inline constexpr OpenMode kReadDenyNone{Access::kReadOnly, Sharing::kDenyNone};
inline constexpr OpenMode kReadWriteDenyWrite{Access::kReadWrite, Sharing::kDenyWrite};

// Looks up VELMORAN_DRIVE_<letter> in a table instead of the process environment.
EnvLookup DriveTable(std::map<std::string, std::string> variables);

}  // namespace platform::testing
