// Opening the host's files and the bulletins while the host runs: an explicit DOS open mode,
// the retry policy of the kind of file and a wait after every failed attempt. These never print
// and never end the run; each caller tests the result and reports in its own words.
//
// The cause of a failure: after a retrying open returns false, file.error() is the last
// attempt's error; after a Read, Write or Close of the file fails, file.error() is that call's
// error. error().IsNotFound() tells a file (or a folder of its path, or a drive) that is not
// there from every other failure, and WriteCauseLine (dosenv/cause_line.h) prints why.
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

// How often a kind of file is tried and how long the run waits after a failed attempt.
struct RetryPolicy {
  std::int32_t retry_count;  // further attempts after the first; 0 or less allows the first only
  std::int32_t delay_ms;     // waited after every failed attempt, the last included (low 16 bits)
  // False for a file that is optional: one that does not exist is not waited for (its first
  // attempt ends the open), one that exists but is held is retried like any other.
  bool retry_missing = true;
};

// The host's configuration file, which the host rewrites seldom but slowly.
inline constexpr RetryPolicy kConfigFileRetry{10, 100};
// STATFILE and USERS.DAT, which the host holds for a moment while it writes a record.
inline constexpr RetryPolicy kHostFileRetry{10, 10};
// A language file VELMORAN.<c>, which a SysOp's editor may hold.
inline constexpr RetryPolicy kLanguageFileRetry{10, 10};
// A bulletin, which a caller may be downloading, and every other file the run writes whole.
inline constexpr RetryPolicy kBulletinRetry{10, 10};
// The exclusion file: optional, so a missing one is not waited for, but a held one is busy.
inline constexpr RetryPolicy kExclusionFileRetry{10, 10, false};

// A file named by its caller before it is opened. The name is kept as the program built it:
// messages show it, and the platform maps it to a Linux path only for the attempts.
class DosFile {
 public:
  explicit DosFile(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  bool is_open() const { return handle_ != nullptr; }
  std::uint16_t record_size() const { return record_size_; }
  // Why the last failed open, Read, Write or Close failed; code kNone when none has.
  const platform::FileError& error() const { return error_; }

  // Block read: fills the buffer as far as the file goes; the number of bytes read, or nullopt
  // on a failure (error()).
  std::optional<std::size_t> Read(std::span<std::uint8_t> buffer);
  bool AtEnd();
  // Which file is open and how it stands, without taking a lock; nullopt on a failure (error()).
  std::optional<platform::FileLook> Look();
  bool Write(std::string_view bytes);
  // False when the file could not be completed (a created file then leaves the old one).
  bool Close();

 private:
  friend class RetryingOpen;
  friend bool OpenRecordsRetrying(Dos&, DosFile&, std::uint16_t, std::uint8_t, const RetryPolicy&);

  std::string name_;
  std::unique_ptr<platform::File> handle_;
  std::uint16_t record_size_ = 1;
  platform::FileError error_;
};

// At most policy.retry_count + 1 attempts; WaitMs with the low 16 bits of policy.delay_ms after
// every failed attempt, the last included. Every failure is retried alike, a missing file as
// often as a busy one, unless the policy says otherwise. On false, file.error() is the last
// attempt's error and the file is not open.
[[nodiscard]] bool OpenRecordsRetrying(Dos& dos, DosFile& file, std::uint16_t record_size,
                                       std::uint8_t open_mode, const RetryPolicy& policy);
[[nodiscard]] bool OpenTextRetrying(Dos& dos, DosFile& file, std::uint8_t open_mode,
                                    const RetryPolicy& policy);
[[nodiscard]] bool CreateTextRetrying(Dos& dos, DosFile& file, std::uint8_t open_mode,
                                      const RetryPolicy& policy);

// What a search for a file name found: exists, or why not. error is kNone when it exists; when
// nothing is there, kNoMoreFiles or a code for which IsNotFound() holds; any other code means
// the search itself failed and the file may well exist.
struct FileLookup {
  bool exists = false;
  platform::FileError error;
};

// Searches for a normal, read-only, hidden or system file matching `path` (wildcards allowed);
// directories do not count. An empty path finds nothing without a search.
FileLookup LookUpFile(platform::FileSystem& files, std::string_view path);

// True when LookUpFile finds the file, or when the search is refused with "access denied",
// as DOS counts it.
bool FileExists(platform::FileSystem& files, std::string_view path);

// The extension of the file name, dot included, cut to 4 characters; empty when none. The
// directory part ends at the last "\", ":" or (for a Linux path) "/".
textutil::Text<4> ExtOf(std::string_view path);

}  // namespace dosenv
