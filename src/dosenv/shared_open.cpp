// SPDX-License-Identifier: MIT
// Retrying shared opens, the existence test and the extension of a file name.
#include "dosenv/shared_open.h"

#include <optional>
#include <variant>
#include <vector>

#include "dosenv/multitasker.h"

namespace dosenv {
namespace {

constexpr std::size_t kDosPathChars = 79;  // DOS names a file by at most this many characters

// A search for files of every kind a program opens: directories and volume labels left out.
constexpr std::uint8_t kFilesOfEveryKind = platform::kAttrReadOnly | platform::kAttrHidden |
                                           platform::kAttrSystem | platform::kAttrArchive;

using Attempt = platform::Result<platform::Opened> (platform::FileSystem::*)(std::string_view,
                                                                             platform::OpenMode);

// The one loop of the retrying open and create; they differ only in the attempt.
platform::Result<DosFile> Retrying(Dos& dos, std::string name, platform::OpenMode mode,
                                   const RetryPolicy& policy, Attempt attempt) {
  const auto wait_ms =
      static_cast<std::uint16_t>(static_cast<std::uint32_t>(policy.delay_ms) & 0xFFFFU);
  for (std::int64_t attempts_made = 1;; ++attempts_made) {
    platform::Result<platform::Opened> opened = (dos.files().*attempt)(name, mode);
    std::optional<platform::FileError> failure;
    if (!opened) {
      failure = std::move(opened).error();
      if (!policy.retry_missing && failure->IsNotFound()) return *std::move(failure);
    } else if (auto* file = std::get_if<std::unique_ptr<platform::File>>(&*opened)) {
      return DosFile(std::move(name), std::move(*file));
    } else {
      // Held by another process: a moment to wait out, and the reason once the tries are over.
      failure = std::get<platform::Held>(*opened).AsError();
    }
    WaitMs(wait_ms, dos.multitasker, dos.platform.clock, dos.platform.interrupts);
    if (attempts_made > policy.retry_count) return *std::move(failure);
  }
}

}  // namespace

platform::FileError DosFile::Closed() const {
  return platform::FileError{platform::DosError::kInvalidHandle,
                             {platform::Cause::Kind::kNone, 0, name_, 0, {}}};
}

platform::Result<std::size_t> DosFile::Read(std::span<std::uint8_t> buffer) {
  if (!handle_) return Closed();
  // A DOS block read delivers all the file has up to the request; Linux may deliver less.
  std::size_t total = 0;
  while (total < buffer.size()) {
    platform::Result<std::size_t> read = handle_->Read(buffer.subspan(total));
    if (!read) return std::move(read).error();
    if (*read == 0) break;
    total += *read;
  }
  return total;
}

bool DosFile::AtEnd() { return !handle_ || handle_->AtEnd(); }

platform::Result<platform::FileLook> DosFile::Look() {
  if (!handle_) return Closed();
  return handle_->Look();
}

platform::Result<void> DosFile::Write(std::string_view bytes) {
  if (!handle_) return Closed();
  // Texts are bytes; viewing char storage as unsigned bytes is the one reinterpretation here.
  return handle_->Write(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

platform::Result<void> DosFile::Close() {
  if (!handle_) return Closed();
  platform::Result<void> closed = handle_->Close();
  handle_.reset();
  return closed;
}

platform::Result<void> DosFile::Complete() {
  if (!handle_) return Closed();
  platform::Result<void> completed = handle_->Complete();
  if (!completed) handle_.reset();
  return completed;
}

platform::Result<void> DosFile::Sync() {
  if (!handle_) return Closed();
  platform::Result<void> synced = handle_->Sync();
  if (!synced) handle_.reset();
  return synced;
}

platform::Result<void> DosFile::Replace() {
  if (!handle_) return Closed();
  platform::Result<void> replaced = handle_->Replace();
  // Kept when in place: what it replaced goes with the DosFile, once the folder is synced.
  if (!replaced) handle_.reset();
  return replaced;
}

const std::string& DosFile::Folder() const {
  static const std::string kNone;
  return handle_ ? handle_->Folder() : kNone;
}

platform::Result<DosFile> OpenRetrying(Dos& dos, std::string name, platform::OpenMode mode,
                                       const RetryPolicy& policy) {
  return Retrying(dos, std::move(name), mode, policy, &platform::FileSystem::Open);
}

platform::Result<DosFile> CreateRetrying(Dos& dos, std::string name, platform::OpenMode mode,
                                         const RetryPolicy& policy) {
  return Retrying(dos, std::move(name), mode, policy, &platform::FileSystem::Create);
}

platform::Result<bool> LookUpFile(platform::FileSystem& files, std::string_view path) {
  if (path.empty()) return false;
  platform::Result<std::vector<platform::DirEntry>> found = files.Find(path, kFilesOfEveryKind);
  if (!found) return std::move(found).error();
  return !found->empty();
}

bool FileExists(platform::FileSystem& files, std::string_view path) {
  const platform::Result<bool> found = LookUpFile(files, path);
  return found ? *found : found.error().code == platform::DosError::kAccessDenied;
}

textutil::Text<4> ExtOf(std::string_view path) {
  path = path.substr(0, kDosPathChars);
  const std::size_t directory_end = path.find_last_of("\\:/");
  const std::string_view file_name =
      directory_end == std::string_view::npos ? path : path.substr(directory_end + 1);
  const std::size_t dot = file_name.find('.');
  if (dot == std::string_view::npos) return {};
  return textutil::Text<4>(file_name.substr(dot));
}

}  // namespace dosenv
