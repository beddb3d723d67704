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
  const std::size_t length = block[kDataDirectoryOffset];
  const auto* first = block.data() + kDataDirectoryOffset + 1;
  return HostConfig{.version_word = internal::LoadU16Le(block, kVersionWordOffset),
                    .data_directory = textutil::Text255(std::string(first, first + length))};
}

}  // namespace

HostConfig ReadHostConfig(dosenv::Dos& dos, HostConfigBlock& block, std::string_view path) {
  block.fill(0);
  dosenv::DosFile file{std::string(path)};
  if (!dosenv::OpenRecordsRetrying(dos, file, 1, platform::kOpenReadDenyNone,
                                   dosenv::kConfigFileRetry)) {
    dosenv::EndRun(dosenv::StopKind::kHostConfigNotFound, std::string(path), file.error());
  }
  const std::optional<std::size_t> read = file.Read(block);
  const platform::FileError read_error = read ? platform::FileError{} : file.error();
  file.Close();
  // A file that ends before the end of DataDirectory would give a directory of zero bytes.
  const bool holds_directory = read && *read > kDataDirectoryOffset &&
                               *read >= kDataDirectoryOffset + 1 + block[kDataDirectoryOffset];
  // `read_error` is what the system reported, when it did: a short record is corrupt with no
  // cause.
  if (!holds_directory) {
    dosenv::EndRun(dosenv::StopKind::kHostConfigCorrupt, std::string(path), read_error);
  }
  return Decode(block);
}

void CheckHostVersion(std::uint16_t version_word) {
  if (version_word == kOldHostVersionWord) dosenv::EndRun(dosenv::StopKind::kHostTooOld);
}

}  // namespace input
