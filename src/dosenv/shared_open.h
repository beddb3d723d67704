// SPDX-License-Identifier: MIT
// Opening the host's files and the bulletins while the host runs: an explicit DOS open mode,
// the retry policy of the kind of file and a wait after every failed attempt. These never print
// and never end the run; each caller tests the result and reports in its own words.
//
// The cause of a failure: a retrying open that gives up answers with the last attempt's error
// (a file held still is kSharingViolation, cause kHeld); a Read, Write or Close of the file that
// fails answers with that call's error. IsNotFound() tells a file (or a folder of its path, or
// a drive) that is not there from every other failure, and WriteCauseLine
// (dosenv/cause_line.h) prints why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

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

// An open file and its name. The name is kept as the program built it: messages show it, and
// the platform mapped it to a Linux path only for the attempts.
class DosFile {
 public:
  DosFile(std::string name, std::unique_ptr<platform::File> handle)
      : name_(std::move(name)), handle_(std::move(handle)) {}

  const std::string& name() const { return name_; }
  bool is_open() const { return handle_ != nullptr; }

  // Block read: fills the buffer as far as the file goes; the number of bytes read.
  platform::Result<std::size_t> Read(std::span<std::uint8_t> buffer);
  bool AtEnd();
  // Which file is open and how it stands, without taking a lock.
  platform::Result<platform::FileLook> Look();
  platform::Result<void> Write(std::string_view bytes);
  // Releases the file; an error when a created file could not be completed (the old one then
  // stays).
  platform::Result<void> Close();
  // Close of a created file in its steps (platform::File): Complete, Sync, then Replace, which
  // puts it in place like Close but leaves its folder to FileSystem::SyncFolder of Folder(),
  // and the file it replaced to the DosFile's end. A failed step lets the file go.
  platform::Result<void> Complete();
  platform::Result<void> Sync();
  platform::Result<void> Replace();
  const std::string& Folder() const;
  // A created file put in place with mode 0644 (platform::File::MarkForThePublic).
  void MarkForThePublic() {
    if (handle_) handle_->MarkForThePublic();
  }
  // Lets the file go without asking how: for a file that was read, whose close has nothing the
  // run would act on. A created file let go is left unfinished, and the old one stays. A DosFile
  // that goes without Close lets its file go alike.
  void Release() { handle_.reset(); }
  // After Close or Release every call but AtEnd answers kInvalidHandle.

 private:
  platform::FileError Closed() const;

  std::string name_;
  std::unique_ptr<platform::File> handle_;
};

// At most policy.retry_count + 1 attempts; WaitMs with the low 16 bits of policy.delay_ms after
// every failed attempt, the last included. Every failure is retried alike, a missing file as
// often as a held one, unless the policy says otherwise. When every attempt failed, the last
// attempt's error.
[[nodiscard]] platform::Result<DosFile> OpenRetrying(Dos& dos, std::string name,
                                                     platform::OpenMode mode,
                                                     const RetryPolicy& policy);
[[nodiscard]] platform::Result<DosFile> CreateRetrying(Dos& dos, std::string name,
                                                       platform::OpenMode mode,
                                                       const RetryPolicy& policy);

// Searches for a normal, read-only, hidden or system file matching `path` (wildcards allowed);
// directories do not count: whether one exists. An error when the search itself failed, which
// can also say that nothing is there (IsNotFound: a folder or drive that does not exist) or not
// tell at all. An empty path finds nothing without a search.
platform::Result<bool> LookUpFile(platform::FileSystem& files, std::string_view path);

// True when LookUpFile finds the file, or when the search is refused with "access denied",
// as DOS counts it.
bool FileExists(platform::FileSystem& files, std::string_view path);

// The extension of the file name, dot included, cut to 4 characters; empty when none. The
// directory part ends at the last "\", ":" or (for a Linux path) "/".
textutil::Text<4> ExtOf(std::string_view path);

}  // namespace dosenv
