// SPDX-License-Identifier: MIT
// The host's configuration record's layout, written once: the run decodes by it and mkboard
// encodes by it.
//
// HostConfig, one record of 19934 bytes (only two fields are read):
//   offset   0     4 bytes  not read
//   offset   4     2 bytes  VersionWord, unsigned 16-bit LE; 8 marks a host older than 10.0
//   offset   6   333 bytes  not read
//   offset 339   1+n bytes  DataDirectory: length byte n, then n characters, stored with its
//                           trailing backslash
//   offset 340+n            not read
// Header-only and free of other headers of this project, so that tools can share it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace input::host_config {

inline constexpr std::size_t kBytes = 19934;

inline constexpr std::size_t kVersionWord = 4;
inline constexpr std::size_t kVersionWordBytes = 2;
inline constexpr std::uint16_t kOldHostVersionWord = 8;

inline constexpr std::size_t kDataDirectory = 339;
inline constexpr std::size_t kDataDirectoryMaxStored = 255;  // as many as the length byte says
inline constexpr std::size_t kDataDirectoryFieldBytes = 1 + kDataDirectoryMaxStored;

// Both fields end inside the record, and they do not overlap.
static_assert(kVersionWord + kVersionWordBytes <= kDataDirectory);
static_assert(kDataDirectory + kDataDirectoryFieldBytes <= kBytes);

}  // namespace input::host_config
