// SPDX-License-Identifier: MIT
// Scanning the user file.
#include "input/user_scan.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "dosenv/multitasker.h"
#include "dosenv/run_end.h"
#include "dosenv/shared_open.h"
#include "input/user_record.h"
#include "platform/console.h"
#include "textutil/upcase.h"

namespace input {
namespace {

constexpr std::size_t kChunkBytes = kRecordsPerChunk * user_record::kBytes;
constexpr std::size_t kReadBytes = kChunksPerRead * kChunkBytes;
// Room a file system may hold beyond a file's end without a truncation under way (clusters,
// preallocation); more makes the scan watch the size rather than trust the change time.
constexpr std::uint64_t kTruncationSlackBytes = std::uint64_t{64} * 1024;

// What the look after a reading found.
enum class Reading {
  kUnchanged,          // nothing written meanwhile: the reading stands
  kRewrittenInPlace,   // the same file, of the same size, read to its end: records rewritten
  kRewrittenOtherwise  // shortened, lengthened or replaced meanwhile
};

class Scan {
 public:
  Scan(dosenv::Dos& dos, std::string_view data_directory, UserVisitor& visitor)
      : dos_(dos),
        console_(dos.console()),
        visitor_(visitor),
        name_(std::string(data_directory) + "USERS.DAT"),
        buffer_storage_(std::make_unique_for_overwrite<std::uint8_t[]>(kReadBytes)),
        buffer_(buffer_storage_.get(), kReadBytes) {}

  void Run(std::string_view data_directory) {
    platform::FileLook before = OpenWhenFree();
    console_.Write("Reading ");
    console_.Write(textutil::UpcaseText(data_directory));
    console_.Write("USERS.DAT");
    console_.EndLine();
    before = WaitForRest(std::move(before));
    Reading reading = ReadOnce(before);
    for (int again = 0; reading != Reading::kUnchanged && again < kMoreReadings; ++again) {
      console_.EndLine();
      console_.Write("USERS.DAT changed while it was read: reading it again");
      console_.EndLine();
      visitor_.StartOver();
      // A file rewritten otherwise than in place must come to rest anew before it is read.
      if (reading == Reading::kRewrittenOtherwise) rest_.reset();
      // Opened anew: a host that replaced the file rather than rewriting it left the old one.
      file_.reset();
      before = WaitForRest(OpenWhenFree());
      reading = ReadOnce(before);
    }
    file_.reset();
    // Records rewritten in place during every reading too: no reading holds one night's figures.
    if (reading != Reading::kUnchanged) {
      StopChanging(platform::Cause::Kind::kChangedEveryReading, before.path);
    }
    console_.EndLine();
    console_.EndLine();
  }

 private:
  // A file (its device and inode) and a size of it.
  struct SizeOfFile {
    std::uint64_t device;
    std::uint64_t inode;
    std::uint64_t size;

    bool SameFile(const platform::FileLook& look) const {
      return device == look.device && inode == look.inode;
    }
  };

  // The host writes USERS.DAT under a write lock. The open waits while one is held, and so
  // does the look after it, which the host may have locked in between; neither takes a lock,
  // so the host is refused nothing.
  platform::FileLook OpenWhenFree() {
    platform::Result<dosenv::DosFile> opened =
        dosenv::OpenRetrying(dos_, name_, platform::kReadDenyNone, dosenv::kHostFileRetry);
    if (!opened) StopBusy(opened.error());
    file_.emplace(std::move(*opened));
    return LookWhenFree();
  }

  platform::FileLook LookWhenFree() {
    const auto wait_ms = static_cast<std::uint16_t>(
        static_cast<std::uint32_t>(dosenv::kHostFileRetry.delay_ms) & 0xFFFFU);
    for (std::int32_t looks = 1;; ++looks) {
      platform::FileLook look = Look();
      if (!look.HeldForWriting()) return look;
      dosenv::WaitMs(wait_ms, dos_.multitasker, dos_.platform.clock, dos_.platform.interrupts);
      if (looks > dosenv::kHostFileRetry.retry_count) StopBusy(look.write_lock->AsError());
    }
  }

  // A host that locks nothing gives no sign of a rewrite but the file itself: a truncated file
  // grows piece by piece and stands still between two pieces, long enough for a reading that
  // looks consistent. So the size must have stood still for a moment (kRestMs), which the
  // change time vouches for at once when nothing at all was written for that long; a host
  // that rewrites records in place moves the change time, not the size. A file smaller than
  // the run saw it before is still being written, and so is one that is no whole number of
  // records while it changes; one that has not changed for the moment is taken as it stands,
  // a trailing piece and all, as a file at rest always was.
  platform::FileLook WaitForRest(platform::FileLook look) {
    std::uint32_t slept_ms = 0;
    for (;;) {
      const bool same_size = rest_ && rest_->SameFile(look) && rest_->size == look.size;
      // A file that holds far more than its size is being truncated, and its change time
      // may not have moved yet: only its size, watched, can tell.
      const bool truncating = look.allocated_bytes > look.size + kTruncationSlackBytes;
      const auto quiet_ms =
          truncating ? std::uint64_t{0}
                     : static_cast<std::uint64_t>(std::max<std::int64_t>(0, look.quiet_ms));
      const bool moved = rest_ && !same_size;
      if (same_size) {
        rest_ms_ = std::max(rest_ms_ + slept_ms, quiet_ms);
      } else {
        rest_ = SizeOfFile{look.device, look.inode, look.size};
        rest_ms_ = quiet_ms;
      }
      // Another file (one put in the old one's place) starts afresh.
      if (!largest_ || !largest_->SameFile(look)) {
        largest_ = SizeOfFile{look.device, look.inode, look.size};
      }
      largest_->size = std::max(largest_->size, look.size);

      const bool shrunk = look.size < largest_->size;
      const bool unchanged_for_the_moment = quiet_ms >= kRestMs;
      const bool piece = look.size % user_record::kBytes != 0 && !unchanged_for_the_moment;
      if (!shrunk && !piece && rest_ms_ >= kRestMs) return look;

      if ((moved || shrunk || piece) && !said_waiting_) {
        console_.Write("Waiting for USERS.DAT to be written");
        console_.EndLine();
        said_waiting_ = true;
      }
      if (waited_ms_ >= kRestLimitMs) {
        StopChanging(platform::Cause::Kind::kStillBeingWritten, look.path);
      }
      // Steps of at most kRestStepMs, and no longer than the moment still missing.
      std::uint32_t step = std::min(kRestStepMs, kRestLimitMs - waited_ms_);
      if (!shrunk && !piece) {
        step = std::min(step, static_cast<std::uint32_t>(kRestMs - rest_ms_));
      }
      dosenv::WaitMs(static_cast<std::uint16_t>(step), dos_.multitasker, dos_.platform.clock,
                     dos_.platform.interrupts);
      waited_ms_ += step;
      slept_ms = step;
      look = LookWhenFree();
    }
  }

  [[noreturn]] void StopBusy(const platform::FileError& cause) {
    file_.reset();
    dosenv::EndRun(dosenv::StopKind::kUserFileBusy, name_, cause);
  }

  // Figures from a file that was being rewritten would belong to no night: nothing is
  // published, and yesterday's bulletins stay.
  [[noreturn]] void StopChanging(platform::Cause::Kind kind, const std::string& path) {
    // As DOS reports a file that another program holds for writing.
    const platform::FileError cause{platform::DosError::kSharingViolation,
                                    {.kind = kind,
                                     .system_error = 0,
                                     .path = path,
                                     .drive = 0,
                                     .account = {},
                                     .seconds = static_cast<int>(kRestLimitMs / 1000)}};
    file_.reset();
    dosenv::EndRun(dosenv::StopKind::kUserFileKeptChanging, name_, cause);
  }

  // A read that fails would deliver no record; reading on would only repeat it, so the run
  // stops and publishes nothing rather than figures with users missing. A look that fails
  // leaves the reading unchecked, and stops the run alike.
  [[noreturn]] void StopOnReadError(const platform::FileError& error) {
    file_.reset();
    dosenv::EndRun(dosenv::StopKind::kUserFileUnreadable, name_, error);
  }

  platform::FileLook Look() {
    platform::Result<platform::FileLook> look = file_->Look();
    if (!look) StopOnReadError(look.error());
    return std::move(*look);
  }

  // Reads the whole file once, the SysOp first, and tells what was written meanwhile: nothing
  // when the look after it agrees with `before` and finds no write lock.
  Reading ReadOnce(const platform::FileLook& before) {
    std::array<std::uint8_t, user_record::kBytes> sysop_record{};
    const platform::Result<std::size_t> sysop_read = file_->Read(sysop_record);
    if (!sysop_read) StopOnReadError(sysop_read.error());
    visitor_.VisitSysOp(DecodeUserRecord(sysop_record));
    std::uint32_t record = 0;  // the SysOp's

    // The end of the file is the first read that does not fill the buffer: a block read
    // delivers all the file has up to the request, so no size needs asking for after every
    // read.
    std::uint64_t delivered = 0;
    std::uint64_t chunks_shown = 0;
    for (;;) {
      const platform::Result<std::size_t> read = file_->Read(buffer_);
      if (!read) {
        console_.Write("..");  // the chunk that could not be read, as a chunk-sized read shows it
        StopOnReadError(read.error());
      }
      delivered += *read;
      for (; chunks_shown < (delivered + kChunkBytes - 1) / kChunkBytes; ++chunks_shown) {
        console_.Write("..");
      }
      const std::size_t whole_records = *read / user_record::kBytes;
      for (std::size_t i = 0; i < whole_records; ++i) {
        model::User user = DecodeUserRecord(
            UserRecordBytes(buffer_.data() + i * user_record::kBytes, user_record::kBytes));
        user.record = ++record;
        visitor_.VisitUser(user);
      }
      if (*read < buffer_.size()) break;
    }
    if (chunks_shown == 0) console_.Write("..");  // nothing after the SysOp is one empty chunk
    const platform::FileLook after = Look();
    if (!after.HeldForWriting() && after.SameFileAndContent(before)) return Reading::kUnchanged;
    // A reading that ended short of the size saw the file truncated, however it grew again.
    const bool in_place = after.device == before.device && after.inode == before.inode &&
                          after.size == before.size && *sysop_read + delivered == before.size;
    return in_place ? Reading::kRewrittenInPlace : Reading::kRewrittenOtherwise;
  }

  dosenv::Dos& dos_;
  platform::Console& console_;
  UserVisitor& visitor_;
  std::string name_;
  std::optional<dosenv::DosFile> file_;  // while USERS.DAT is open
  // On the heap: a quarter of a megabyte would not fit a small stack limit (ulimit -s), and a
  // heap that cannot supply it ends the run as every allocation that fails does.
  std::unique_ptr<std::uint8_t[]> buffer_storage_;
  std::span<std::uint8_t> buffer_;
  // Over the whole run, every reading: the size the file has kept and for how long, the
  // largest size this file has had, the time waited for rest, and whether the line that says
  // so has been written.
  std::optional<SizeOfFile> rest_;
  std::uint64_t rest_ms_ = 0;
  std::optional<SizeOfFile> largest_;
  std::uint32_t waited_ms_ = 0;
  bool said_waiting_ = false;
};

}  // namespace

void ScanUserFile(dosenv::Dos& dos, std::string_view data_directory, UserVisitor& visitor) {
  Scan(dos, data_directory, visitor).Run(data_directory);
}

}  // namespace input
