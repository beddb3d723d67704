// Reading the statistics-reset date.
#include "hostdata/reset_date.h"

#include <array>
#include <optional>
#include <string>

#include "dosenv/shared_open.h"
#include "platform/console.h"

namespace hostdata {
namespace {


// Writes the message shared by both failures and returns the default date, so the run goes on.
// `reason` must end in "Therefore the date for", because the next line written completes that
// sentence.
model::ResetDateRecord Fallback(platform::Console& console, std::string_view path,
                                std::string_view reason) {
  console.EndLine();
  console.Write("File: " + std::string(path) + std::string(reason));
  console.EndLine();
  console.Write("the last statistic-reset cannot be determined.");
  console.EndLine();
  console.EndLine();
  console.Write("Using dummy-date : 01/01/80");
  console.EndLine();
  console.EndLine();
  return model::ResetDateRecord{};  // 1 January 1980
}

}  // namespace

model::ResetDateRecord ReadResetDate(dosenv::Dos& dos, std::string_view path) {
  dosenv::DosFile file{std::string(path)};
  // A file that still cannot be opened after the retries is reported as not found, whatever the
  // cause.
  if (!dosenv::OpenRecordsRetrying(dos, file, kResetDateRecordBytes, platform::kOpenReadDenyNone,
                                   dosenv::kHostFileRetry)) {
    return Fallback(dos.console(), path, " not found! Therefore the date for");
  }
  std::array<std::uint8_t, kResetDateRecordBytes> record{};
  const std::optional<std::size_t> read = file.Read(record);
  file.Close();
  // A failed read and a short one are treated alike: 5 bytes delivered out of 6 already give the
  // default date.
  if (!read || *read < kResetDateRecordBytes) {
    return Fallback(dos.console(), path, " is corrupt! Therefore the date for");
  }
  // The bytes are taken as they stand, without a range test: a record of six zero bytes gives year
  // 0, month 0, day 0, not the fallback.
  return model::ResetDateRecord{.year = record[kResetYearOffset],
                                .month = record[kResetMonthOffset],
                                .day = record[kResetDayOffset]};
}

}  // namespace hostdata
