// Opening the host's files and the bulletins while the host runs: an explicit DOS open mode,
// a fixed number of retries and a wait after every failed attempt. These never print and never
// end the run; each caller tests OpenOk (the result) and reports in its own words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dosenv/dos.h"
#include "platform/files.h"
#include "textutil/text.h"

namespace dosenv {

// A file named by its caller before it is opened. The name is kept as the program built it:
// messages show it, and the platform maps it to a Linux path only for the attempts.
class DosFile {
 public:
  explicit DosFile(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  bool is_open() const { return handle_ != nullptr; }
  platform::File& handle() { return *handle_; }
  std::uint16_t record_size() const { return record_size_; }

  // Block read: fills the buffer as far as the file goes; the number of bytes read, or nullopt
  // on an I/O error.
  std::optional<std::size_t> Read(std::span<std::uint8_t> buffer);
  bool AtEnd();
  bool Write(std::string_view bytes);
  // False when the file could not be completed (a created file then leaves the old one).
  bool Close();

 private:
  friend bool AttemptOpen(DosFile& file, platform::OpenAttempt attempt);
  friend bool OpenRecordsRetrying(Dos&, DosFile&, std::uint16_t, std::uint8_t, std::int32_t,
                                  std::int32_t);

  std::string name_;
  std::unique_ptr<platform::File> handle_;
  std::uint16_t record_size_ = 1;
};

// At most retry_count + 1 attempts (a count of 0 or less allows one); WaitMs with the low 16
// bits of delay_ms after every failed attempt, the last included. Every failure is retried
// alike, a missing file as often as a busy one.
[[nodiscard]] bool OpenRecordsRetrying(Dos& dos, DosFile& file, std::uint16_t record_size,
                                       std::uint8_t open_mode, std::int32_t retry_count,
                                       std::int32_t delay_ms);
[[nodiscard]] bool OpenTextRetrying(Dos& dos, DosFile& file, std::uint8_t open_mode,
                                    std::int32_t retry_count, std::int32_t delay_ms);
[[nodiscard]] bool CreateTextRetrying(Dos& dos, DosFile& file, std::uint8_t open_mode,
                                      std::int32_t retry_count, std::int32_t delay_ms);

// True when a normal, read-only, hidden or system file matches `path` (wildcards allowed);
// directories do not count.
bool FileExists(platform::FileSystem& files, std::string_view path);

// The extension of the file name, dot included, cut to 4 characters; empty when none. The
// directory part ends at the last "\", ":" or (for a Linux path) "/".
textutil::Text<4> ExtOf(std::string_view path);

}  // namespace dosenv
