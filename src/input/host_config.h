// SPDX-License-Identifier: MIT
// The host's configuration record: which host version wrote it and where its data lives. Its
// layout is input/host_config_layout.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input/host_config_layout.h"
#include "textutil/text.h"

namespace dosenv {
struct Dos;
}

namespace input {

inline constexpr std::size_t kHostConfigBytes = host_config::kBytes;
// Every DataDirectory the record can hold fits the text it is decoded into.
static_assert(host_config::kDataDirectoryMaxStored == textutil::Text255::kCapacity);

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
