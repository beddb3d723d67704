// Scanning the user file.
#include "hostdata/user_scan.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "dosenv/cause_line.h"
#include "dosenv/multitasker.h"
#include "dosenv/run_end.h"
#include "dosenv/shared_open.h"
#include "hostdata/user_record.h"
#include "platform/console.h"
#include "textutil/upcase.h"

namespace hostdata {
namespace {

constexpr std::size_t kChunkBytes = kRecordsPerChunk * user_record::kBytes;
constexpr std::size_t kReadBytes = kChunksPerRead * kChunkBytes;

class Scan {
 public:
  Scan(dosenv::Dos& dos, std::string_view data_directory, UserVisitor& visitor)
      : dos_(dos),
        console_(dos.console()),
        visitor_(visitor),
        name_(std::string(data_directory) + "USERS.DAT") {}

  void Run(std::string_view data_directory) {
    platform::FileLook before = OpenWhenFree();
    console_.Write("Reading ");
    console_.Write(textutil::UpcaseText(data_directory));
    console_.Write("USERS.DAT");
    console_.EndLine();
    bool changed = ReadOnce(before);
    for (int again = 0; changed && again < kMoreReadings; ++again) {
      console_.EndLine();
      console_.Write("USERS.DAT changed while it was read: reading it again");
      console_.EndLine();
      visitor_.StartOver();
      // Opened anew: a host that replaced the file rather than rewriting it left the old one.
      file_.reset();
      before = OpenWhenFree();
      changed = ReadOnce(before);
    }
    file_.reset();
    console_.EndLine();
    if (changed) {
      console_.Write("USERS.DAT kept changing: the figures are from its last reading");
      console_.EndLine();
    }
    console_.EndLine();
  }

 private:
  // The host writes USERS.DAT under a write lock. The open waits while one is held, and so
  // does the look after it, which the host may have locked in between; neither takes a lock,
  // so the host is refused nothing.
  platform::FileLook OpenWhenFree() {
    platform::Result<dosenv::DosFile> opened =
        dosenv::OpenRetrying(dos_, name_, platform::kReadDenyNone, dosenv::kHostFileRetry);
    if (!opened) StopBusy(opened.error());
    file_.emplace(std::move(*opened));
    const auto wait_ms = static_cast<std::uint16_t>(
        static_cast<std::uint32_t>(dosenv::kHostFileRetry.delay_ms) & 0xFFFFU);
    for (std::int32_t looks = 1;; ++looks) {
      platform::FileLook look = Look();
      if (!look.HeldForWriting()) return look;
      dosenv::WaitMs(wait_ms, dos_.multitasker, dos_.platform.clock, dos_.platform.interrupts);
      if (looks > dosenv::kHostFileRetry.retry_count) StopBusy(look.write_lock->AsError());
    }
  }

  [[noreturn]] void StopBusy(const platform::FileError& cause) {
    file_.reset();
    console_.BeginFailure();
    console_.EndLine();
    console_.Write("Maximum number of retries exceeded");
    console_.EndLine();
    console_.Write("Please re-run VELMORAN when USERS.DAT is less busy");
    console_.EndLine();
    dosenv::WriteCauseLine(console_, cause);
    dosenv::EndRun(dosenv::kExitFailure);
  }

  // A read that fails would deliver no record; reading on would only repeat it, so the run
  // stops and publishes nothing rather than figures with users missing. A look that fails
  // leaves the reading unchecked, and stops the run alike.
  [[noreturn]] void StopOnReadError(const platform::FileError& error) {
    file_.reset();
    dosenv::WriteFramedWithCause(console_, "Error reading " + name_, error);
    dosenv::EndRun(dosenv::kExitFailure);
  }

  platform::FileLook Look() {
    platform::Result<platform::FileLook> look = file_->Look();
    if (!look) StopOnReadError(look.error());
    return std::move(*look);
  }

  // Reads the whole file once, the SysOp first; true when it was written meanwhile: it is
  // another file, its size or change time moved, or the host holds a write lock after the
  // last chunk.
  bool ReadOnce(const platform::FileLook& before) {
    std::array<std::uint8_t, user_record::kBytes> sysop_record{};
    if (const platform::Result<std::size_t> read = file_->Read(sysop_record); !read) {
      StopOnReadError(read.error());
    }
    visitor_.VisitSysOp(DecodeUserRecord(sysop_record));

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
        visitor_.VisitUser(DecodeUserRecord(
            UserRecordBytes(buffer_.data() + i * user_record::kBytes, user_record::kBytes)));
      }
      if (*read < buffer_.size()) break;
    }
    if (chunks_shown == 0) console_.Write("..");  // nothing after the SysOp is one empty chunk
    const platform::FileLook after = Look();
    return after.HeldForWriting() || !after.SameFileAndContent(before);
  }

  dosenv::Dos& dos_;
  platform::Console& console_;
  UserVisitor& visitor_;
  std::string name_;
  std::optional<dosenv::DosFile> file_;  // while USERS.DAT is open
  std::array<std::uint8_t, kReadBytes> buffer_;
};

}  // namespace

void ScanUserFile(dosenv::Dos& dos, std::string_view data_directory, UserVisitor& visitor) {
  Scan(dos, data_directory, visitor).Run(data_directory);
}

}  // namespace hostdata
