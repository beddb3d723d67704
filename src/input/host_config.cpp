// SPDX-License-Identifier: MIT
// Reading the host's configuration record.
#include "input/host_config.h"

#include <optional>
#include <span>
#include <string>

#include "dosenv/run_end.h"
#include "dosenv/shared_open.h"
#include "input/internal/little_endian.h"

namespace input {
namespace {

HostConfig Decode(const HostConfigBlock& block) {
  const std::size_t length = block[host_config::kDataDirectory];
  const auto* first = block.data() + host_config::kDataDirectory + 1;
  return HostConfig{.version_word = internal::LoadU16Le(block, host_config::kVersionWord),
                    .data_directory = textutil::Text255(std::string(first, first + length))};
}

}  // namespace

HostConfig ReadHostConfig(dosenv::Dos& dos, HostConfigBlock& block, std::string_view path) {
  block.fill(0);
  platform::Result<dosenv::DosFile> file = dosenv::OpenRetrying(
      dos, std::string(path), platform::kReadDenyNone, dosenv::kConfigFileRetry);
  if (!file) dosenv::EndRun(dosenv::StopKind::kHostConfigNotFound, std::string(path), file.error());
  const platform::Result<std::size_t> read = file->Read(block);
  file->Release();
  // A file that ends before the end of DataDirectory would give a directory of zero bytes.
  const bool holds_directory =
      read && *read > host_config::kDataDirectory &&
      *read >= host_config::kDataDirectory + 1 + block[host_config::kDataDirectory];
  // A short record is corrupt with no cause; a read that failed has the system's.
  if (!holds_directory) {
    dosenv::EndRun(dosenv::StopKind::kHostConfigCorrupt, std::string(path),
                   read ? std::nullopt : std::optional(read.error()));
  }
  return Decode(block);
}

void CheckHostVersion(std::uint16_t version_word) {
  if (version_word == host_config::kOldHostVersionWord) {
    dosenv::EndRun(dosenv::StopKind::kHostTooOld);
  }
}

}  // namespace input
