// Retrying shared opens, the existence test and the extension of a file name.
#include "dosenv/shared_open.h"

#include <functional>
#include <vector>

namespace dosenv {

std::optional<std::size_t> DosFile::Read(std::span<std::uint8_t> buffer) {
  if (!handle_) return std::nullopt;
  // A DOS block read delivers all the file has up to the request; Linux may deliver less.
  std::size_t total = 0;
  while (total < buffer.size()) {
    const std::optional<std::size_t> read = handle_->Read(buffer.subspan(total));
    if (!read) return std::nullopt;
    if (*read == 0) break;
    total += *read;
  }
  return total;
}

bool DosFile::AtEnd() { return !handle_ || handle_->AtEnd(); }

bool DosFile::Write(std::string_view bytes) {
  if (!handle_) return false;
  // Texts are bytes; viewing char storage as unsigned bytes is the one reinterpretation here.
  return handle_->Write(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool DosFile::Close() {
  if (!handle_) return false;
  const bool closed = handle_->Close();
  handle_.reset();
  return closed;
}

bool AttemptOpen(DosFile& file, platform::OpenAttempt attempt) {
  if (attempt.dos_error != platform::kDosOk || !attempt.file) return false;
  file.handle_ = std::move(attempt.file);
  return true;
}

namespace {

bool OpenRetrying(Dos& dos, std::int32_t retry_count, std::int32_t delay_ms,
                  const std::function<bool()>& attempt) {
  const auto wait_ms = static_cast<std::uint16_t>(static_cast<std::uint32_t>(delay_ms) & 0xFFFFU);
  std::int64_t attempts_made = 0;
  bool open = false;
  for (;;) {
    open = attempt();
    if (!open) WaitMs(wait_ms, dos.multitasker, dos.platform.clock, dos.platform.interrupts);
    ++attempts_made;
    if (open || attempts_made > retry_count) break;
  }
  return open;
}

}  // namespace

bool OpenRecordsRetrying(Dos& dos, DosFile& file, std::uint16_t record_size, std::uint8_t open_mode,
                         std::int32_t retry_count, std::int32_t delay_ms) {
  file.record_size_ = record_size == 0 ? 1 : record_size;
  return OpenRetrying(dos, retry_count, delay_ms, [&] {
    return AttemptOpen(file, dos.files().Open(file.name(), open_mode));
  });
}

bool OpenTextRetrying(Dos& dos, DosFile& file, std::uint8_t open_mode, std::int32_t retry_count,
                      std::int32_t delay_ms) {
  return OpenRetrying(dos, retry_count, delay_ms, [&] {
    return AttemptOpen(file, dos.files().Open(file.name(), open_mode));
  });
}

bool CreateTextRetrying(Dos& dos, DosFile& file, std::uint8_t open_mode, std::int32_t retry_count,
                        std::int32_t delay_ms) {
  return OpenRetrying(dos, retry_count, delay_ms, [&] {
    return AttemptOpen(file, dos.files().Create(file.name(), open_mode));
  });
}

bool FileExists(platform::FileSystem& files, std::string_view path) {
  if (path.empty()) return false;
  constexpr std::uint8_t kNormalHiddenSystemArchive =
      platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem | platform::kAttrArchive;
  int dos_error = platform::kDosOk;
  const std::vector<platform::DirEntry> found = files.Find(path, kNormalHiddenSystemArchive, dos_error);
  return !found.empty() || dos_error == platform::kDosAccessDenied;
}

textutil::Text<4> ExtOf(std::string_view path) {
  path = path.substr(0, 79);
  const std::size_t directory_end = path.find_last_of("\\:/");
  const std::string_view file_name =
      directory_end == std::string_view::npos ? path : path.substr(directory_end + 1);
  const std::size_t dot = file_name.find('.');
  if (dot == std::string_view::npos) return {};
  return textutil::Text<4>(file_name.substr(dot));
}

}  // namespace dosenv
