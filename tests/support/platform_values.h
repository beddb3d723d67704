// SPDX-License-Identifier: MIT
// Small values and helpers for tests of the platform layer and the steps over it: the two open
// modes the program uses, decoded; what an open attempt came to; a drive table; bytes from
// text; an open file read to its end.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/dos_names.h"
#include "platform/files.h"

namespace support {

inline constexpr platform::OpenMode kReadDenyNone = platform::kReadDenyNone;
inline constexpr platform::OpenMode kReadWriteDenyWrite = platform::kReadWriteDenyWrite;

// The file that one open or create attempt opened; null when it failed or found the file held.
inline platform::File* FileOf(platform::Result<platform::Opened>& attempt) {
  if (!attempt) return nullptr;
  auto* file = std::get_if<std::unique_ptr<platform::File>>(&*attempt);
  return file == nullptr ? nullptr : file->get();
}

// Where an attempt found the file held by another process; null when it did not.
inline const platform::Held* HeldOf(const platform::Result<platform::Opened>& attempt) {
  return attempt ? std::get_if<platform::Held>(&*attempt) : nullptr;
}

// What an attempt failed with as a retrying open would report it: a file held still is
// kSharingViolation (cause kHeld). nullopt when it opened the file.
inline std::optional<platform::FileError> FailureOf(
    const platform::Result<platform::Opened>& attempt) {
  if (!attempt) return attempt.error();
  if (const platform::Held* held = HeldOf(attempt)) return held->AsError();
  return std::nullopt;
}
inline std::optional<platform::DosError> ErrorOf(
    const platform::Result<platform::Opened>& attempt) {
  const std::optional<platform::FileError> failure = FailureOf(attempt);
  if (!failure) return std::nullopt;
  return failure->code;
}

// Closes nothing: lets the attempt's file go, as a run that drops it does.
inline void Drop(platform::Result<platform::Opened>& attempt) {
  if (auto* file = attempt ? std::get_if<std::unique_ptr<platform::File>>(&*attempt) : nullptr) {
    file->reset();
  }
}

// Looks up VELMORAN_DRIVE_<letter> in a table instead of the process environment.
inline platform::EnvLookup DriveTable(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto it = variables.find(std::string(name));
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
}

inline std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Reads an open file to its end in small pieces, so that the content spans several reads.
inline std::string ReadAll(platform::File& file) {
  std::string content;
  std::uint8_t buffer[7];
  while (!file.AtEnd()) {
    const platform::Result<std::size_t> count = file.Read(buffer);
    if (!count || *count == 0) break;
    content.append(buffer, buffer + *count);
  }
  return content;
}

}  // namespace support
