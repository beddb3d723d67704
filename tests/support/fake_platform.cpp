// SPDX-License-Identifier: MIT
// In-memory platform stand-ins for tests.
#include "support/fake_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/dos_names.h"

namespace support {
namespace {

// Declared ahead because FakeReadFile::Look calls it, while its body stands after both file
// classes.
bool TakeBusy(std::map<std::string, int>& busy, const std::string& name);

// Reads the file's content as it stands in the fake file system at each read, so that a test
// can rewrite it in mid-scan.
class FakeReadFile : public platform::File {
 public:
  // `reads_before_error` counts down on this object alone: with 2, two reads succeed and the third
  // and all later ones give EIO, since 0 is never decremented. A value of -1 never reaches 0, so
  // such a file never fails.
  FakeReadFile(FakeFileSystem& files, std::string name, int reads_before_error)
      : files_(files), name_(std::move(name)), reads_before_error_(reads_before_error) {}

  platform::Result<std::size_t> Read(std::span<std::uint8_t> buffer) override {
    if (reads_before_error_ == 0) return SystemError(EIO, name_, platform::DosError::kReadFault);
    if (reads_before_error_ > 0) --reads_before_error_;
    const std::string& content = Content();
    // The position is tested first because a rewrite may have made the content shorter than what
    // was already read; the unsigned subtraction would then wrap round. With 10 bytes and a buffer
    // of 8, successive reads give 8, 2 and 0.
    const std::size_t count =
        position_ >= content.size() ? 0 : std::min(buffer.size(), content.size() - position_);
    // An empty buffer may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (count > 0) std::memcpy(buffer.data(), content.data() + position_, count);
    position_ += count;
    const int reads = ++files_.reads[name_];
    // The hook runs once the bytes are copied and the position has moved, so a Rewrite in it shows
    // only from the next read on. Reads of 0 bytes at the end count and call it too.
    if (auto hook = files_.after_read.find(name_); hook != files_.after_read.end()) {
      hook->second(reads);
    }
    return count;
  }
  // Judged on the content of the moment: after a Rewrite to something longer, a file that was at
  // its end no longer is.
  bool AtEnd() override { return position_ >= Content().size(); }
  platform::Result<void> Write(std::span<const std::uint8_t>) override {
    return SystemError(EBADF, name_, platform::DosError::kAccessDenied);
  }
  platform::Result<void> Close() override { return {}; }
  platform::Result<platform::FileLook> Look() override {
    if (auto error = files_.look_errors.find(name_); error != files_.look_errors.end()) {
      // A name without an entry gets 0 here, so its first look fails. With 2, two looks succeed
      // and the third fails; the count belongs to the name and is shared by all its open files.
      int& good_looks = files_.good_looks[name_];
      if (good_looks <= 0) return error->second;
      --good_looks;
    }
    // The inode comes from the name alone, so it stays the same over rewrites and reopenings and
    // equals the one FindWritePlace gives. The change time is the number of rewrites, not a clock
    // reading. Each look that gets this far uses up one of write_locked_looks.
    return platform::FileLook{.device = 1,
                              .inode = std::hash<std::string>{}(name_),
                              .size = Content().size(),
                              .change_seconds = files_.changes[name_],
                              .quiet_ms = QuietMs(),
                              .allocated_bytes = AllocatedBytes(),
                              .write_lock = TakeBusy(files_.write_locked_looks, name_)
                                                ? std::optional(platform::Held{name_})
                                                : std::nullopt,
                              .path = name_};
  }

 private:
  std::uint64_t AllocatedBytes() {
    const auto held = files_.allocated_bytes.find(name_);
    return held == files_.allocated_bytes.end() ? Content().size() : held->second;
  }

  std::int64_t QuietMs() const {
    constexpr std::int64_t kAnHour = 3'600'000;
    const auto changed = files_.changed_at_ms.find(name_);
    if (changed == files_.changed_at_ms.end()) return kAnHour;
    // Rewritten at 500 ms with the clock now at 2000 ms gives 1500. Only sleeps on the fake clock,
    // or a test setting elapsed_ms, make this grow.
    return static_cast<std::int64_t>(files_.NowMs() - changed->second);
  }

  // A name no longer in `files` reads as empty. The static string gives the returned reference
  // something that outlives the call.
  const std::string& Content() {
    static const std::string kNone;
    auto it = files_.files.find(name_);
    return it == files_.files.end() ? kNone : it->second;
  }

  FakeFileSystem& files_;
  std::string name_;
  std::size_t position_ = 0;
  int reads_before_error_;  // -1: never
};

// The folder part of a name, its last "\", "/" or ":" included, and the rest.
std::pair<std::string_view, std::string_view> SplitFolder(std::string_view name) {
  // "C:\BBS\A.TXT" splits into "C:\BBS\" and "A.TXT", and "C:A.TXT" into "C:" and "A.TXT". Both
  // parts are views into the caller's string, which must outlive them.
  const std::size_t end = name.find_last_of("\\/:");
  if (end == std::string_view::npos) return {{}, name};
  return {name.substr(0, end + 1), name.substr(end + 1)};
}

// Gathers what is written in memory and puts it into the target in one go, either by Close or by
// Sync followed by Replace. Until then the target keeps its former content. The target is held by
// reference, which std::map keeps valid while other names are added, but not once this name is
// erased.
class FakeWriteFile : public platform::File {
 public:
  FakeWriteFile(FakeFileSystem& files, std::string name, std::string& target, bool close_fails)
      : files_(files),
        name_(std::move(name)),
        folder_(SplitFolder(name_).first.empty() ? "." : SplitFolder(name_).first),
        target_(target),
        close_fails_(close_fails) {}

  platform::Result<std::size_t> Read(std::span<std::uint8_t>) override {
    return SystemError(EBADF, name_, platform::DosError::kAccessDenied);
  }
  bool AtEnd() override { return true; }
  // Never fails: a full disk shows only at Close or Sync.
  platform::Result<void> Write(std::span<const std::uint8_t> bytes) override {
    written_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return {};
  }
  platform::Result<platform::FileLook> Look() override {
    return SystemError(EBADF, name_, platform::DosError::kAccessDenied);
  }
  platform::Result<void> Close() override {
    // Returns before the assignment, so a failed close leaves the target as it was.
    if (close_fails_) return SystemError(ENOSPC, name_, platform::DosError::kWriteFault);
    target_ = written_;
    return {};
  }
  platform::Result<void> Complete() override {
    files_.publishing.push_back("complete " + name_);
    return {};
  }
  platform::Result<void> Sync() override {
    if (close_fails_) return SystemError(ENOSPC, name_, platform::DosError::kWriteFault);
    files_.publishing.push_back("sync " + name_);
    synced_ = true;
    return {};
  }
  platform::Result<void> Replace() override {
    // Replace works only after a successful Sync on the same object, so a caller that skips the
    // sync gets an error. Both failures return before anything is recorded in `publishing` or the
    // target changes.
    if (!synced_) return SystemError(EBADF, name_, platform::DosError::kWriteFault);
    if (files_.replace_fails.count(name_) > 0) {
      return SystemError(EIO, name_, platform::DosError::kWriteFault);
    }
    files_.publishing.push_back("replace " + name_);
    target_ = written_;
    return {};
  }
  const std::string& Folder() const override { return folder_; }
  void MarkForThePublic() override { files_.public_files.insert(name_); }

 private:
  FakeFileSystem& files_;
  std::string name_;
  std::string folder_;
  std::string& target_;
  bool close_fails_;
  bool synced_ = false;
  std::string written_;
};

// Uses up one scripted occurrence: a count of 2 gives true twice, then false. A name without an
// entry is never busy, and find keeps the query from adding one.
bool TakeBusy(std::map<std::string, int>& busy, const std::string& name) {
  auto it = busy.find(name);
  if (it == busy.end() || it->second <= 0) return false;
  --it->second;
  return true;
}

}  // namespace

platform::FileError SystemError(int error, std::string_view path, platform::DosError code) {
  return platform::FileError{
      error == ENOENT ? platform::DosError::kFileNotFound : code,
      {platform::Cause::Kind::kSystemError, error, std::string(path), 0, {}}};
}

platform::Result<platform::Opened> FakeFileSystem::Open(std::string_view path,
                                                        platform::OpenMode mode) {
  const std::string name(path);
  // Recorded before any outcome is decided, so AttemptsOn counts refused attempts too. A scripted
  // error comes before the busy count and leaves it untouched; the busy count comes before the
  // lookup, so even a missing name can be held.
  attempts.push_back({"open", name, mode});
  if (auto error = open_errors.find(name); error != open_errors.end()) return error->second;
  if (TakeBusy(busy_attempts, name)) return platform::Held{name};
  auto it = files.find(name);
  if (it == files.end()) return SystemError(ENOENT, name);
  auto error_it = read_errors_after.find(name);
  // Taken afresh at each open, so a reopened file has its full number of good reads again.
  const int reads_before_error = error_it == read_errors_after.end() ? -1 : error_it->second;
  return std::unique_ptr<platform::File>(
      std::make_unique<FakeReadFile>(*this, name, reads_before_error));
}

platform::Result<platform::Opened> FakeFileSystem::Create(std::string_view path,
                                                          platform::OpenMode mode) {
  const std::string name(path);
  attempts.push_back({"create", name, mode});
  if (auto error = open_errors.find(name); error != open_errors.end()) return error->second;
  if (TakeBusy(busy_attempts, name)) return platform::Held{name};
  // Both the entry and its value count: a name listed with false closes normally.
  const bool fails = close_fails.count(name) > 0 && close_fails.at(name);
  if (!fails) files[name];  // the entry must exist for the writer to fill it
  // A new name appears in `files` as empty at once, while an existing one keeps its old content
  // until the writer publishes. A create that is to fail adds no entry and gets `discarded` as its
  // target.
  return std::unique_ptr<platform::File>(
      std::make_unique<FakeWriteFile>(*this, name, fails ? discarded : files[name], fails));
}

void FakeFileSystem::SyncFolder(const std::string& folder) {
  publishing.push_back("sync folder " + folder);
}

platform::Result<void> FakeFileSystem::CheckRegularTarget(std::string_view path) {
  if (not_regular.count(std::string(path)) == 0) return {};
  return platform::FileError{platform::DosError::kAccessDenied,
                             {platform::Cause::Kind::kNotAFile, 0, std::string(path), 0, {}}};
}

platform::Result<platform::WritePlace> FakeFileSystem::FindWritePlace(std::string_view path) {
  const std::string name(path);
  // A listed answer wins over everything below, even a missing folder.
  if (auto listed = write_places.find(name); listed != write_places.end()) return listed->second;
  if (const auto [folder, base] = SplitFolder(name); !folder.empty()) {
    // missing_folders holds names without the final separator: for "OUT\A.BUL" the name looked up
    // is "OUT".
    const std::string without_separator(folder.substr(0, folder.size() - 1));
    if (missing_folders.count(without_separator) > 0) {
      platform::FileError missing = SystemError(ENOENT, without_separator);
      // SystemError turns ENOENT into kFileNotFound, but here it is the folder that is absent, so
      // the code is replaced; the cause keeps ENOENT and the folder's name.
      missing.code = platform::DosError::kPathNotFound;
      return missing;
    }
  }
  platform::WritePlace place{.path = name};
  if (auto file = files.find(name); file != files.end()) {
    place.kind = platform::WritePlace::Kind::kFile;
    place.size = file->second.size();
  } else if (folders.count(name) > 0) {
    place.kind = platform::WritePlace::Kind::kFolder;
  } else if (not_regular.count(name) > 0) {
    place.kind = platform::WritePlace::Kind::kOther;
  } else {
    // Nothing has this name, so the place goes back without device or inode.
    return place;
  }
  place.device = 1;
  place.inode = std::hash<std::string>{}(name);
  return place;
}

platform::Result<void> FakeFileSystem::MakeFolder(std::string_view path, bool for_the_public) {
  // Recorded first, so calls that then fail are listed as well.
  made_folders.emplace_back(path, for_the_public);
  if (auto error = make_folder_errors.find(std::string(path)); error != make_folder_errors.end()) {
    return error->second;
  }
  folders.emplace(path);
  // From here on FindWritePlace accepts names in this folder, provided it was spelled exactly as
  // in missing_folders.
  missing_folders.erase(std::string(path));
  return {};
}

platform::Result<std::vector<platform::DirEntry>> FakeFileSystem::Find(
    std::string_view pattern, std::uint8_t attribute_mask) {
  find_patterns.emplace_back(pattern);
  if (auto error = find_errors.find(std::string(pattern)); error != find_errors.end()) {
    return error->second;
  }
  std::vector<platform::DirEntry> entries;
  const auto [folder, name_pattern] = SplitFolder(pattern);
  for (const auto& [name, content] : files) {
    const auto [name_folder, base] = SplitFolder(name);
    // A pattern without a folder part finds only names without one. No match at all gives an empty
    // list, not an error.
    if (!platform::EqualsIgnoringAsciiCase(name_folder, folder)) continue;
    if (!platform::MatchesDosPattern(base, name_pattern)) continue;
    const auto listed = attributes.find(name);
    const std::uint8_t entry_attributes =
        listed == attributes.end() ? platform::kAttrArchive : listed->second;
    if (!platform::MatchesAttributeMask(entry_attributes, attribute_mask)) continue;
    entries.push_back({std::string(base), entry_attributes});
  }
  // The map is ordered by full name, which is not enough when folder parts differ in case:
  // "BBS\Z.TXT" comes before "bbs\A.TXT" there, yet A.TXT must be listed first.
  std::sort(
      entries.begin(), entries.end(),
      [](const platform::DirEntry& a, const platform::DirEntry& b) { return a.name < b.name; });
  return entries;
}

int FakeFileSystem::AttemptsOn(std::string_view path) const {
  return static_cast<int>(std::count_if(attempts.begin(), attempts.end(),
                                        [&](const Attempt& a) { return a.path == path; }));
}

void FakeFileSystem::Rewrite(const std::string& name, std::string content) {
  files[name] = std::move(content);
  // The count tells two rewrites apart even when no fake time passes between them.
  ++changes[name];
  changed_at_ms[name] = NowMs();
}

std::uint64_t FakeFileSystem::NowMs() const { return clock == nullptr ? 0 : clock->elapsed_ms; }

platform::Registers FakeInterrupts::Call(std::uint8_t vector, platform::Registers in) {
  calls.push_back({vector, in});
  // Only the vector and AX select an answer; the other registers are recorded but not compared.
  auto it = answers.find({vector, in.ax});
  return it == answers.end() ? in : it->second;
}

int FakeInterrupts::CountCalls(std::uint8_t vector, std::uint16_t ax) const {
  // `struct` is needed because the method Call hides the type of the same name.
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const struct Call& c) {
    return c.vector == vector && c.in.ax == ax;
  }));
}

FakeInterrupts FakeInterrupts::PlainDos() {
  FakeInterrupts interrupts;
  // The major version is in the low byte and the minor in the high one: 0x07 is 7 and 0x0A is 10.
  interrupts.answers[{platform::kIntDos, 0x3000}] = {.ax = 0x0A07};        // DOS 7.10
  interrupts.answers[{platform::kIntDos, 0x2B01}] = {.ax = 0x2BFF};        // no DESQview
  interrupts.answers[{platform::kIntMultiplex, 0x1000}] = {.ax = 0x10FF};  // SHARE
  interrupts.answers[{platform::kIntMultiplex, 0x1600}] = {.ax = 0x1600};  // no Windows
  return interrupts;
}

}  // namespace support
