// Reading the host's configuration record.
#include "hostdata/host_config.h"

#include <optional>
#include <span>
#include <string>

#include "dosenv/cause_line.h"
#include "dosenv/run_end.h"
#include "dosenv/shared_open.h"
#include "hostdata/internal/little_endian.h"
#include "platform/console.h"

namespace hostdata {
namespace {

// `error` is what the system reported, when it did: a short record is corrupt with no cause.
[[noreturn]] void StopWith(dosenv::Dos& dos, std::string_view path, std::string_view what,
                           const platform::FileError* error) {
  const std::string message = "KESTRA-Configuration file " + std::string(path) + std::string(what);
  if (error != nullptr) {
    dosenv::WriteFramedWithCause(dos.console(), message, *error);
  } else {
    dosenv::WriteFramed(dos.console(), message);
  }
  dosenv::EndRun(dosenv::kExitFailure);
}

// Unpacks a block that ReadHostConfig has already found long enough; nothing is checked here.
// DataDirectory is a length byte followed by that many characters, so the bytes 3, 'C', ':', '\'
// give "C:\".
HostConfig Decode(const HostConfigBlock& block) {
  const std::size_t length = block[host_config::kDataDirectory];
  const auto* first = block.data() + host_config::kDataDirectory + 1;
  return HostConfig{.version_word = internal::LoadU16Le(block, host_config::kVersionWord),
                    .data_directory = textutil::Text255(std::string(first, first + length))};
}

}  // namespace

HostConfig ReadHostConfig(dosenv::Dos& dos, HostConfigBlock& block, std::string_view path) {
  // The block belongs to the caller, so zeroing it keeps earlier contents from showing through
  // where a short file does not reach.
  block.fill(0);
  platform::Result<dosenv::DosFile> file = dosenv::OpenRetrying(
      dos, std::string(path), platform::kReadDenyNone, dosenv::kConfigFileRetry);
  // StopWith does not return, so `file` holds an open file from here on. The wording is the same
  // for every failed open; the cause line tells them apart.
  if (!file) StopWith(dos, path, " not found!", &file.error());
  const platform::Result<std::size_t> read = file->Read(block);
  // Released before the length test, since StopWith ends the run and leaves no later chance.
  file->Release();
  // A file that ends before the end of DataDirectory would give a directory of zero bytes.
  const bool holds_directory =
      read && *read > host_config::kDataDirectory &&
      *read >= host_config::kDataDirectory + 1 + block[host_config::kDataDirectory];
  // With a length byte of 20 the read must have delivered at least kDataDirectory + 21 bytes. A
  // length of 0 passes and gives an empty directory.
  if (!holds_directory) StopWith(dos, path, " is corrupt!", read ? nullptr : &read.error());
  return Decode(block);
}

void CheckHostVersion(platform::Console& console, textutil::Text<40> product_text,
                      std::uint16_t version_word) {
  // Only this one value is refused; any other version word returns to the caller.
  if (version_word != host_config::kOldHostVersionWord) return;
  dosenv::WriteFramed(console, textutil::Join(product_text, " needs KESTRA v10.0 or better!"));
  dosenv::EndRun(dosenv::kExitFailure);
}

}  // namespace hostdata
