// Small values and helpers for tests of the platform layer and the steps over it: the two open
// modes the program uses, decoded; a drive table; bytes from text; an open file read to its end.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_names.h"
#include "platform/files.h"

namespace support {

inline constexpr platform::OpenMode kReadDenyNone{platform::Access::kReadOnly,
                                                  platform::Sharing::kDenyNone};
inline constexpr platform::OpenMode kReadWriteDenyWrite{platform::Access::kReadWrite,
                                                        platform::Sharing::kDenyWrite};

// Looks up VELMORAN_DRIVE_<letter> in a table instead of the process environment.
inline platform::EnvLookup DriveTable(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto it = variables.find(std::string(name));
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
}

inline std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Reads an open file to its end in small pieces, so that the content spans several reads.
inline std::string ReadAll(platform::File& file) {
  std::string content;
  std::uint8_t buffer[7];
  while (!file.AtEnd()) {
    const std::optional<std::size_t> count = file.Read(buffer);
    if (!count || *count == 0) break;
    content.append(buffer, buffer + *count);
  }
  return content;
}

}  // namespace support
