// Scanning the user file.
#include "hostdata/user_scan.h"

#include <array>
#include <optional>
#include <span>
#include <string>

#include "dosenv/run_end.h"
#include "dosenv/shared_open.h"
#include "hostdata/user_record.h"
#include "platform/console.h"
#include "textutil/upcase.h"

namespace hostdata {
namespace {

constexpr std::int32_t kRetries = 10;
constexpr std::int32_t kDelayMs = 10;
constexpr std::size_t kChunkBytes = kRecordsPerChunk * kUserRecordBytes;  // 31744
static_assert(kChunkBytes == 0x7C00);

struct Tables {
  const ranking::ExclusionList& exclusions;
  ranking::RankTable& all_time_top;
  ranking::RankTable& period_top;
};

void Offer(Tables& tables, const textutil::Text<30>& name, const Totals& counters) {
  const ranking::RankEntry all_time{name, counters.ranked_count};
  const ranking::RankEntry period{name,
                                  WrappingSub(counters.ranked_count, counters.ranked_count_at_reset)};
  ranking::OfferToTable(tables.all_time_top, all_time, tables.exclusions);
  ranking::OfferToTable(tables.period_top, period, tables.exclusions);
}

// Names of four or more characters are tested at the fourth character from the end, shorter
// ones at the first; the host marks some accounts this way.
bool MarkedWithAt(const textutil::Text255& name) {
  if (name.empty()) return false;
  const std::size_t length = name.size();
  const std::size_t position = length > 4 ? length - 3 : 1;  // counted from 1
  return name[position - 1] == '@';
}

void HandleUser(Tables& tables, std::span<const std::uint8_t, kUserRecordBytes> record,
                Totals& totals) {
  const UserRecord user = DecodeUserRecord(record);
  AddToTotals(totals, user.counters);
  if (user.not_ranked || MarkedWithAt(user.name)) return;
  Offer(tables, user.name, user.counters);
}

void HandleSysOp(Tables& tables, std::span<const std::uint8_t, kUserRecordBytes> record,
                 SysOpMode mode, Totals& totals) {
  if (mode == SysOpMode::None) return;
  const UserRecord sysop = DecodeUserRecord(record);
  AddToTotals(totals, sysop.counters);
  if (mode == SysOpMode::Include) {
    Offer(tables, textutil::Join(sysop.name, " (SysOp)"), sysop.counters);
  }
}

}  // namespace

void ScanUserFile(dosenv::Dos& dos, std::string_view data_directory, SysOpMode sysop_mode,
                  const ranking::ExclusionList& exclusions, Totals& totals,
                  ranking::RankTable& all_time_top, ranking::RankTable& period_top) {
  platform::Console& console = dos.console();
  const std::string path = std::string(data_directory) + "USERS.DAT";
  dosenv::DosFile file{path};
  if (!dosenv::OpenRecordsRetrying(dos, file, 1, platform::kOpenReadDenyNone, kRetries, kDelayMs)) {
    console.EndLine();
    console.Write("Maximum number of retries exceeded");
    console.EndLine();
    console.Write("Please re-run VELMORAN when USERS.DAT is less busy");
    console.EndLine();
    dosenv::EndRun(dosenv::kExitFailure);
  }
  console.Write("Reading ");
  console.Write(textutil::UpcaseText(data_directory));
  console.Write("USERS.DAT");
  console.EndLine();

  // A read that fails would deliver no record; reading on would only repeat it, so the run
  // stops and publishes nothing rather than figures with users missing.
  auto stop_on_read_error = [&] {
    file.Close();
    dosenv::WriteFramed(console, "Error reading " + path);
    dosenv::EndRun(dosenv::kExitFailure);
  };

  Tables tables{exclusions, all_time_top, period_top};
  std::array<std::uint8_t, kUserRecordBytes> sysop_record{};
  if (!file.Read(sysop_record)) stop_on_read_error();
  HandleSysOp(tables, sysop_record, sysop_mode, totals);

  std::array<std::uint8_t, kChunkBytes> chunk;
  do {
    const std::optional<std::size_t> read = file.Read(chunk);
    console.Write("..");
    if (!read) stop_on_read_error();
    const std::size_t whole_records = *read / kUserRecordBytes;
    for (std::size_t i = 0; i < whole_records; ++i) {
      HandleUser(tables,
                 std::span<const std::uint8_t, kUserRecordBytes>(
                     chunk.data() + i * kUserRecordBytes, kUserRecordBytes),
                 totals);
    }
  } while (!file.AtEnd());
  file.Close();
  console.EndLine();
  console.EndLine();
}

}  // namespace hostdata
