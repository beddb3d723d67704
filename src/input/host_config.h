// The host's configuration record: which host version wrote it and where its data lives.
//
// HostConfig, one record of 19934 bytes (only two fields are read):
//   offset   0     4 bytes  not read
//   offset   4     2 bytes  VersionWord, unsigned 16-bit LE; 8 marks a host older than 10.0
//   offset   6   333 bytes  not read
//   offset 339   1+n bytes  DataDirectory: length byte n, then n characters, stored with its
//                           trailing backslash
//   offset 340+n            not read
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textutil/text.h"

namespace dosenv {
struct Dos;
}

namespace input {

inline constexpr std::size_t kHostConfigBytes = 19934;
inline constexpr std::size_t kVersionWordOffset = 4;
inline constexpr std::size_t kVersionWordBytes = 2;
inline constexpr std::size_t kDataDirectoryOffset = 339;
inline constexpr std::size_t kDataDirectoryFieldBytes = 1 + textutil::Text255::kCapacity;
inline constexpr std::uint16_t kOldHostVersionWord = 8;

static_assert(kVersionWordOffset + kVersionWordBytes <= kDataDirectoryOffset);
static_assert(kDataDirectoryOffset + kDataDirectoryFieldBytes <= kHostConfigBytes);

// The block the record is read into; the run takes it from the heap, as the host's tools do.
using HostConfigBlock = std::array<std::uint8_t, kHostConfigBytes>;

// The two fields the run uses, decoded once.
struct HostConfig {
  std::uint16_t version_word = 0;
  textutil::Text255 data_directory;  // as the host stores it, trailing backslash included
};

// Zero-fills the block, reads the file into it and decodes it. Ends the run (kHostConfigNotFound)
// when the file cannot be opened, and (kHostConfigCorrupt) when the read fails or the file is
// too short to hold the DataDirectory. A shorter file that holds it is accepted.
HostConfig ReadHostConfig(dosenv::Dos& dos, HostConfigBlock& block, std::string_view path);

// Ends the run (kHostTooOld) when the version word marks an older host: it lays its files out
// differently, and reading them would publish wrong figures.
void CheckHostVersion(std::uint16_t version_word);

}  // namespace input
