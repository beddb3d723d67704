// Scanning the user file.
#include "input/user_scan.h"

#include <array>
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

class Scan {
 public:
  Scan(dosenv::Dos& dos, std::string_view data_directory, UserVisitor& visitor)
      : dos_(dos),
        console_(dos.console()),
        visitor_(visitor),
        file_(std::string(data_directory) + "USERS.DAT") {}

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
      file_.Close();
      before = OpenWhenFree();
      changed = ReadOnce(before);
    }
    file_.Close();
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
    if (!dosenv::OpenRecordsRetrying(dos_, file_, 1, platform::kOpenReadDenyNone,
                                     dosenv::kHostFileRetry)) {
      StopBusy(file_.error());
    }
    const auto wait_ms = static_cast<std::uint16_t>(
        static_cast<std::uint32_t>(dosenv::kHostFileRetry.delay_ms) & 0xFFFFU);
    for (std::int32_t looks = 1;; ++looks) {
      platform::FileLook look = Look();
      if (!look.HeldForWriting()) return look;
      dosenv::WaitMs(wait_ms, dos_.multitasker, dos_.platform.clock, dos_.platform.interrupts);
      if (looks > dosenv::kHostFileRetry.retry_count) StopBusy(look.write_lock);
    }
  }

  [[noreturn]] void StopBusy(const platform::FileError& cause) {
    file_.Close();
    dosenv::EndRun(dosenv::StopKind::kUserFileBusy, file_.name(), cause);
  }

  // A read that fails would deliver no record; reading on would only repeat it, so the run
  // stops and publishes nothing rather than figures with users missing. A look that fails
  // leaves the reading unchecked, and stops the run alike.
  [[noreturn]] void StopOnReadError() {
    const platform::FileError error = file_.error();
    file_.Close();
    dosenv::EndRun(dosenv::StopKind::kUserFileUnreadable, file_.name(), error);
  }

  platform::FileLook Look() {
    std::optional<platform::FileLook> look = file_.Look();
    if (!look) StopOnReadError();
    return std::move(*look);
  }

  // Reads the whole file once, the SysOp first; true when it was written meanwhile: it is
  // another file, its size or change time moved, or the host holds a write lock after the
  // last chunk.
  bool ReadOnce(const platform::FileLook& before) {
    std::array<std::uint8_t, user_record::kBytes> sysop_record{};
    if (!file_.Read(sysop_record)) StopOnReadError();
    visitor_.VisitSysOp(DecodeUserRecord(sysop_record));

    // The end of the file is the first read that does not fill the buffer: a block read
    // delivers all the file has up to the request, so no size needs asking for after every
    // read.
    std::uint64_t delivered = 0;
    std::uint64_t chunks_shown = 0;
    for (;;) {
      const std::optional<std::size_t> read = file_.Read(buffer_);
      if (!read) {
        console_.Write("..");  // the chunk that could not be read, as a chunk-sized read shows it
        StopOnReadError();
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
  dosenv::DosFile file_;
  std::array<std::uint8_t, kReadBytes> buffer_;
};

}  // namespace

void ScanUserFile(dosenv::Dos& dos, std::string_view data_directory, UserVisitor& visitor) {
  Scan(dos, data_directory, visitor).Run(data_directory);
}

}  // namespace input
