// Retrying shared opens, the existence test and the extension of a file name.
#include "dosenv/shared_open.h"

#include "dosenv/multitasker.h"

namespace dosenv {
namespace {

constexpr std::size_t kDosPathChars = 79;  // DOS names a file by at most this many characters

// A search for files of every kind a program opens: directories and volume labels left out.
constexpr std::uint8_t kFilesOfEveryKind = platform::kAttrReadOnly | platform::kAttrHidden |
                                           platform::kAttrSystem | platform::kAttrArchive;

enum class Operation { kOpen, kCreate };

}  // namespace

std::optional<std::size_t> DosFile::Read(std::span<std::uint8_t> buffer) {
  if (!handle_) return std::nullopt;
  // A DOS block read delivers all the file has up to the request; Linux may deliver less.
  std::size_t total = 0;
  while (total < buffer.size()) {
    const std::optional<std::size_t> read = handle_->Read(buffer.subspan(total));
    if (!read) {
      error_ = handle_->LastError();
      return std::nullopt;
    }
    if (*read == 0) break;
    total += *read;
  }
  return total;
}

bool DosFile::AtEnd() { return !handle_ || handle_->AtEnd(); }

std::optional<platform::FileLook> DosFile::Look() {
  if (!handle_) return std::nullopt;
  std::optional<platform::FileLook> look = handle_->Look();
  if (!look) error_ = handle_->LastError();
  return look;
}

bool DosFile::Write(std::string_view bytes) {
  if (!handle_) return false;
  // Texts are bytes; viewing char storage as unsigned bytes is the one reinterpretation here.
  const bool written =
      handle_->Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!written) error_ = handle_->LastError();
  return written;
}

bool DosFile::Close() {
  if (!handle_) return false;
  const bool closed = handle_->Close();
  if (!closed) error_ = handle_->LastError();
  handle_.reset();
  return closed;
}

// The one loop of the three retrying operations; they differ only in the attempt.
class RetryingOpen {
 public:
  static bool Run(Dos& dos, DosFile& file, std::uint8_t open_mode, const RetryPolicy& policy,
                  Operation operation) {
    const auto wait_ms =
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(policy.delay_ms) & 0xFFFFU);
    // Decoded once: every attempt asks for the same access and sharing.
    const std::optional<platform::OpenMode> mode = platform::DecodeOpenMode(open_mode);
    std::int64_t attempts_made = 0;
    for (;;) {
      platform::OpenAttempt attempt;
      if (!mode) {
        attempt.error.code = platform::DosError::kInvalidAccess;
        attempt.error.cause.path = file.name();
      } else if (operation == Operation::kOpen) {
        attempt = dos.files().Open(file.name(), *mode);
      } else {
        attempt = dos.files().Create(file.name(), *mode);
      }
      ++attempts_made;
      if (!attempt.error.failed() && attempt.file) {
        file.handle_ = std::move(attempt.file);
        file.error_ = {};
        return true;
      }
      file.error_ = std::move(attempt.error);
      if (!policy.retry_missing && file.error_.IsNotFound()) return false;
      WaitMs(wait_ms, dos.multitasker, dos.platform.clock, dos.platform.interrupts);
      if (attempts_made > policy.retry_count) return false;
    }
  }
};

bool OpenRecordsRetrying(Dos& dos, DosFile& file, std::uint16_t record_size, std::uint8_t open_mode,
                         const RetryPolicy& policy) {
  file.record_size_ = record_size == 0 ? 1 : record_size;
  return RetryingOpen::Run(dos, file, open_mode, policy, Operation::kOpen);
}

bool OpenTextRetrying(Dos& dos, DosFile& file, std::uint8_t open_mode, const RetryPolicy& policy) {
  return RetryingOpen::Run(dos, file, open_mode, policy, Operation::kOpen);
}

bool CreateTextRetrying(Dos& dos, DosFile& file, std::uint8_t open_mode,
                        const RetryPolicy& policy) {
  return RetryingOpen::Run(dos, file, open_mode, policy, Operation::kCreate);
}

FileLookup LookUpFile(platform::FileSystem& files, std::string_view path) {
  FileLookup lookup;
  if (path.empty()) {
    lookup.error.code = platform::DosError::kFileNotFound;
    return lookup;
  }
  platform::FindResult found = files.Find(path, kFilesOfEveryKind);
  lookup.exists = !found.entries.empty();
  lookup.error = std::move(found.error);
  return lookup;
}

bool FileExists(platform::FileSystem& files, std::string_view path) {
  const FileLookup lookup = LookUpFile(files, path);
  return lookup.exists || lookup.error.code == platform::DosError::kAccessDenied;
}

textutil::Text<4> ExtOf(std::string_view path) {
  path = path.substr(0, kDosPathChars);
  const std::size_t directory_end = path.find_last_of("\\:/");
  const std::string_view file_name =
      directory_end == std::string_view::npos ? path : path.substr(directory_end + 1);
  const std::size_t dot = file_name.find('.');
  if (dot == std::string_view::npos) return {};
  return textutil::Text<4>(file_name.substr(dot));
}

}  // namespace dosenv
