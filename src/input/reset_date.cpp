// Reading the statistics-reset date.
#include "input/reset_date.h"

#include <array>
#include <optional>
#include <string>

#include "dosenv/cause_line.h"
#include "dosenv/shared_open.h"
#include "platform/console.h"

namespace input {
namespace {

constexpr std::string_view kNotFound = " not found! Therefore the date for";
constexpr std::string_view kCorrupt = " is corrupt! Therefore the date for";

// `error` is what the system reported, when it did: a short file is corrupt with no cause.
model::ResetDateRecord Fallback(platform::Console& console, std::string_view path,
                                std::string_view reason, const platform::FileError& error) {
  console.EndLine();
  console.Write("File: " + std::string(path) + std::string(reason));
  console.EndLine();
  console.Write("the last statistic-reset cannot be determined.");
  console.EndLine();
  console.EndLine();
  console.Write("Using dummy-date : 01/01/80");
  console.EndLine();
  if (error.failed()) dosenv::WriteCauseLine(console, error);
  console.EndLine();
  return model::ResetDateRecord{};  // 1 January 1980
}

}  // namespace

model::ResetDateRecord ReadResetDate(dosenv::Dos& dos, std::string_view path) {
  dosenv::DosFile file{std::string(path)};
  if (!dosenv::OpenRecordsRetrying(dos, file, kResetDateRecordBytes, platform::kOpenReadDenyNone,
                                   dosenv::kHostFileRetry)) {
    // Only a file that is not there is "not found"; one that is there but failed is corrupt.
    return Fallback(dos.console(), path, file.error().IsNotFound() ? kNotFound : kCorrupt,
                    file.error());
  }
  std::array<std::uint8_t, kResetDateRecordBytes> record{};
  const std::optional<std::size_t> read = file.Read(record);
  const platform::FileError read_error = read ? platform::FileError{} : file.error();
  file.Close();
  if (!read || *read < kResetDateRecordBytes) {
    return Fallback(dos.console(), path, kCorrupt, read_error);
  }
  return model::ResetDateRecord{.year = record[kResetYearOffset],
                                .month = record[kResetMonthOffset],
                                .day = record[kResetDayOffset]};
}

}  // namespace input
