// Scanning the user file.
#include "hostdata/user_scan.h"

#include <array>
#include <optional>
#include <span>
#include <string>

#include "dosenv/cause_line.h"
#include "dosenv/run_end.h"
#include "dosenv/shared_open.h"
#include "hostdata/user_record.h"
#include "platform/console.h"
#include "textutil/upcase.h"

namespace hostdata {
namespace {

constexpr std::size_t kChunkBytes = kRecordsPerChunk * user_record::kBytes;
constexpr std::size_t kReadBytes = kChunksPerRead * kChunkBytes;

}  // namespace

void ScanUserFile(dosenv::Dos& dos, std::string_view data_directory, UserVisitor& visitor) {
  platform::Console& console = dos.console();
  const std::string path = std::string(data_directory) + "USERS.DAT";
  dosenv::DosFile file{path};
  if (!dosenv::OpenRecordsRetrying(dos, file, 1, platform::kOpenReadDenyNone,
                                   dosenv::kHostFileRetry)) {
    console.EndLine();
    console.Write("Maximum number of retries exceeded");
    console.EndLine();
    console.Write("Please re-run VELMORAN when USERS.DAT is less busy");
    console.EndLine();
    dosenv::WriteCauseLine(console, file.error());
    dosenv::EndRun(dosenv::kExitFailure);
  }
  console.Write("Reading ");
  console.Write(textutil::UpcaseText(data_directory));
  console.Write("USERS.DAT");
  console.EndLine();

  // A read that fails would deliver no record; reading on would only repeat it, so the run
  // stops and publishes nothing rather than figures with users missing.
  auto stop_on_read_error = [&] {
    const platform::FileError error = file.error();
    file.Close();
    dosenv::WriteFramedWithCause(console, "Error reading " + path, error);
    dosenv::EndRun(dosenv::kExitFailure);
  };

  std::array<std::uint8_t, user_record::kBytes> sysop_record{};
  if (!file.Read(sysop_record)) stop_on_read_error();
  visitor.VisitSysOp(DecodeUserRecord(sysop_record));

  // The end of the file is the first read that does not fill the buffer: a block read delivers
  // all the file has up to the request, so no size needs asking for after every read.
  std::array<std::uint8_t, kReadBytes> buffer;
  std::uint64_t delivered = 0;
  std::uint64_t chunks_shown = 0;
  for (;;) {
    const std::optional<std::size_t> read = file.Read(buffer);
    if (!read) {
      console.Write("..");  // the chunk that could not be read, as a chunk-sized read shows it
      stop_on_read_error();
    }
    delivered += *read;
    for (; chunks_shown < (delivered + kChunkBytes - 1) / kChunkBytes; ++chunks_shown) {
      console.Write("..");
    }
    const std::size_t whole_records = *read / user_record::kBytes;
    for (std::size_t i = 0; i < whole_records; ++i) {
      visitor.VisitUser(DecodeUserRecord(
          UserRecordBytes(buffer.data() + i * user_record::kBytes, user_record::kBytes)));
    }
    if (*read < buffer.size()) break;
  }
  if (chunks_shown == 0) console.Write("..");  // nothing after the SysOp is one empty chunk
  file.Close();
  console.EndLine();
  console.EndLine();
}

}  // namespace hostdata
