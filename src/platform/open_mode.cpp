// SPDX-License-Identifier: MIT
// The open-mode byte split into access and sharing, the one place that reads its bits; and the
// defaults of the file services that only a file system on a disk gives a meaning.
#include "platform/files.h"

namespace platform {
namespace {

constexpr std::uint8_t kAccessBits = 0x07;
constexpr std::uint8_t kReservedBit = 0x08;
constexpr std::uint8_t kSharingBits = 0x70;
constexpr unsigned kSharingShift = 4;
constexpr std::uint8_t kNotInheritedBit = 0x80;

}  // namespace

std::uint8_t OpenMode::Byte() const {
  return static_cast<std::uint8_t>(static_cast<unsigned>(access) |
                                   (static_cast<unsigned>(sharing) << kSharingShift) |
                                   (not_inherited ? kNotInheritedBit : 0U));
}

std::optional<OpenMode> DecodeOpenMode(std::uint8_t open_mode) {
  const unsigned access = open_mode & kAccessBits;
  const unsigned sharing = (open_mode & kSharingBits) >> kSharingShift;
  if ((open_mode & kReservedBit) != 0 || access > static_cast<unsigned>(Access::kReadWrite) ||
      sharing > static_cast<unsigned>(Sharing::kDenyNone)) {
    return std::nullopt;
  }
  return OpenMode{static_cast<Access>(access), static_cast<Sharing>(sharing),
                  (open_mode & kNotInheritedBit) != 0};
}

Result<void> FileSystem::MakeFolder(std::string_view /*path*/, bool /*for_the_public*/) {
  return {};
}

std::optional<std::string> FileSystem::SameFileKey(std::string_view path) {
  std::string key(path);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\\') c = '/';
  }
  return key;
}

const std::string& File::Folder() const {
  static const std::string kNone;
  return kNone;
}

void FileSystem::SyncFolder(const std::string&) {}

}  // namespace platform
