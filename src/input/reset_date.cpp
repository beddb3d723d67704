// SPDX-License-Identifier: MIT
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
                                std::string_view reason, const platform::FileError* error) {
  console.EndLine();
  console.Write("File: " + std::string(path) + std::string(reason));
  console.EndLine();
  console.Write("the last statistic-reset cannot be determined.");
  console.EndLine();
  console.EndLine();
  console.Write("Using dummy-date : 01/01/80");
  console.EndLine();
  if (error != nullptr) dosenv::WriteCauseLine(console, *error);
  console.EndLine();
  return model::ResetDateRecord{};  // 1 January 1980
}

}  // namespace

model::ResetDateRecord ReadResetDate(dosenv::Dos& dos, std::string_view path) {
  platform::Result<dosenv::DosFile> file =
      dosenv::OpenRetrying(dos, std::string(path), platform::kReadDenyNone, dosenv::kHostFileRetry);
  if (!file) {
    // Only a file that is not there is "not found"; one that is there but failed is corrupt.
    return Fallback(dos.console(), path, file.error().IsNotFound() ? kNotFound : kCorrupt,
                    &file.error());
  }
  std::array<std::uint8_t, kResetDateRecordBytes> record{};
  const platform::Result<std::size_t> read = file->Read(record);
  file->Release();
  if (!read || *read < kResetDateRecordBytes) {
    return Fallback(dos.console(), path, kCorrupt, read ? nullptr : &read.error());
  }
  return model::ResetDateRecord{.year = record[kResetYearOffset],
                                .month = record[kResetMonthOffset],
                                .day = record[kResetDayOffset]};
}

}  // namespace input
