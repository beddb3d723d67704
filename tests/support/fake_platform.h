// SPDX-License-Identifier: MIT
// In-memory stand-ins for the platform, for tests: files that can be scripted busy for the next
// N attempts or to fail, a directory search that applies the DOS pattern and attribute mask as
// the real one does, a clock whose sleeps return at once and add up, interrupts answered from
// a table, and a console that records what was written.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace support {

class FakeClock;

class FakeFileSystem : public platform::FileSystem {
 public:
  struct Attempt {
    std::string operation;  // "open" or "create"
    std::string path;
    platform::OpenMode open_mode;
  };

  // Contents of existing files, by the name the program uses. A name's folder part ends at its
  // last "\", "/" or ":"; a search finds the names of its folder part (compared without
  // regard to ASCII case) whose last part matches its pattern.
  std::map<std::string, std::string> files;
  // Attributes a search reports for a name of `files`; kAttrArchive when not listed.
  std::map<std::string, std::uint8_t> attributes;
  // The next N attempts on a name find it held by another process.
  std::map<std::string, int> busy_attempts;
  // Every open or create attempt on a name fails with this error (see SystemError below).
  std::map<std::string, platform::FileError> open_errors;
  // Names whose reads fail with an I/O error after this many successful reads.
  std::map<std::string, int> read_errors_after;
  // Names whose created content cannot be completed (a full disk): Close and Sync fail.
  std::map<std::string, bool> close_fails;
  // Names whose created file cannot be put in place: Replace fails with an I/O error.
  std::set<std::string> replace_fails;
  // Names whose created file was marked for the public (File::MarkForThePublic).
  std::set<std::string> public_files;
  // The steps of Close taken one at a time, in order: "complete NAME", "sync NAME", "replace NAME"
  // and "sync folder FOLDER" (a name's folder part, "." for none).
  std::vector<std::string> publishing;
  // Searches, by pattern, that fail with this error instead of searching.
  std::map<std::string, platform::FileError> find_errors;
  // The next N looks at an open file of a name see another process's write lock on it.
  std::map<std::string, int> write_locked_looks;
  // Looks at an open file of a name fail with this error, after good_looks of them succeed.
  std::map<std::string, platform::FileError> look_errors;
  std::map<std::string, int> good_looks;
  // Successful reads of the open files of a name so far, over all its opens.
  std::map<std::string, int> reads;
  // Called after every successful read of an open file of a name, with `reads` after it: a
  // stand-in for a host that writes while the file is read (see Rewrite).
  std::map<std::string, std::function<void(int reads)>> after_read;
  // How often a name was rewritten; a look shows it as the change time.
  std::map<std::string, std::int64_t> changes;
  // Names that are no regular file (a device, /dev/stdout): CheckRegularTarget refuses them.
  std::set<std::string> not_regular;
  // Folders that are there, for FindWritePlace.
  std::set<std::string> folders;
  // What FindWritePlace answers for a name, where it is not the name itself (a link followed,
  // a link refused).
  std::map<std::string, platform::Result<platform::WritePlace>> write_places;
  // Folders that are not there until MakeFolder makes them: FindWritePlace of a name in one
  // (its folder part, without the last "\\" or "/") answers "path not found".
  std::set<std::string> missing_folders;
  // MakeFolder's calls: the name, and whether for the public.
  std::vector<std::pair<std::string, bool>> made_folders;
  std::map<std::string, platform::FileError> make_folder_errors;
  // When a name was last rewritten, on the clock's elapsed_ms; a look shows how long ago. A
  // name never rewritten has been at rest for an hour.
  std::map<std::string, std::uint64_t> changed_at_ms;
  const FakeClock* clock = nullptr;  // set by FakePlatform; without one, time stands at 0
  // The bytes a look says the file system holds for a name; its size when not listed.
  std::map<std::string, std::uint64_t> allocated_bytes;
  std::vector<Attempt> attempts;
  std::vector<std::string> find_patterns;
  std::string discarded;  // where a create whose close fails writes

  platform::Result<platform::Opened> Open(std::string_view path, platform::OpenMode mode) override;
  platform::Result<platform::Opened> Create(std::string_view path,
                                            platform::OpenMode mode) override;
  platform::Result<std::vector<platform::DirEntry>> Find(std::string_view pattern,
                                                         std::uint8_t attribute_mask) override;
  // Refuses the names of not_regular as the real layer refuses a device.
  platform::Result<void> CheckRegularTarget(std::string_view path) override;
  // The place of write_places where it lists the name, else the name itself: a file of
  // `files`, a folder of `folders`, something else of `not_regular`, or nothing.
  platform::Result<platform::WritePlace> FindWritePlace(std::string_view path) override;
  // Records the folder in made_folders; fails as make_folder_errors say.
  platform::Result<void> MakeFolder(std::string_view path, bool for_the_public) override;
  void SyncFolder(const std::string& folder) override;

  int AttemptsOn(std::string_view path) const;
  // Replaces a file's content in place, as a host writing it: files already open read the new
  // bytes from their position on, and a look shows a new change time, made just now.
  void Rewrite(const std::string& name, std::string content);
  std::uint64_t NowMs() const;
};

// The error the real layer gives for `error` (an errno) on `path`, as the fake reports it: a
// missing file is kFileNotFound, EIO a kGeneralFailure, and so on.
platform::FileError SystemError(int error, std::string_view path,
                                platform::DosError code = platform::DosError::kGeneralFailure);

// The one clock of the tests. Sleeps return at once, so that no test waits: they are recorded,
// and elapsed_ms adds them up. Today() gives the date of `today`, Now() the time of `now`; when
// `after_first_reading` is set, every reading after the first gives it instead, as a clock that
// passes midnight between two readings does.
class FakeClock : public platform::Clock {
 public:
  FakeClock() = default;
  FakeClock(platform::LocalDateTime date, platform::LocalDateTime time) : today(date), now(time) {}

  platform::LocalDateTime today;
  platform::LocalDateTime now;
  std::optional<platform::LocalDateTime> after_first_reading;
  std::vector<std::uint32_t> sleeps_ms;
  std::uint64_t elapsed_ms = 0;
  std::vector<std::string> calls;  // "today", "now" in the order asked

  platform::LocalDateTime Today() override { return Reading("today", today); }
  platform::LocalDateTime Now() override { return Reading("now", now); }
  // Called after every sleep: a stand-in for another process that works meanwhile.
  std::function<void()> after_sleep;
  void Sleep(std::uint32_t milliseconds) override {
    sleeps_ms.push_back(milliseconds);
    elapsed_ms += milliseconds;
    if (after_sleep) after_sleep();
  }

 private:
  platform::LocalDateTime Reading(const char* call, const platform::LocalDateTime& moment) {
    const bool first = calls.empty();
    calls.push_back(call);
    return first || !after_first_reading ? moment : *after_first_reading;
  }
};

class FakeInterrupts : public platform::Interrupts {
 public:
  struct Call {
    std::uint8_t vector;
    platform::Registers in;
  };
  // Answers by (vector, AX in); an unlisted call returns its input unchanged.
  std::map<std::pair<std::uint8_t, std::uint16_t>, platform::Registers> answers;
  std::uint16_t flags_after_clearing = 0x0000;
  std::vector<Call> calls;

  platform::Registers Call(std::uint8_t vector, platform::Registers in) override;
  std::uint16_t FlagsAfterClearingHighNibble() override { return flags_after_clearing; }
  int CountCalls(std::uint8_t vector, std::uint16_t ax) const;

  // Plain DOS 7.10 with SHARE, no multitasker.
  static FakeInterrupts PlainDos();
};

class RecordingConsole : public platform::Console {
 public:
  std::string output;  // "\n" for every line end, "[clear]" for a screen clear
  // Where in output the failure began (the first BeginFailure); npos while the run has not
  // failed. output.substr(failure_from) is the failure message.
  std::size_t failure_from = std::string::npos;

  void Write(std::string_view bytes) override { output.append(bytes); }
  void EndLine() override { output.push_back('\n'); }
  void ClearScreen() override { output.append("[clear]"); }
  void BeginFailure() override {
    if (failure_from == std::string::npos) failure_from = output.size();
  }
  // The failure message, empty while the run has not failed.
  std::string Failure() const {
    return failure_from == std::string::npos ? std::string() : output.substr(failure_from);
  }
};

class FakeMemory : public platform::Memory {
 public:
  std::int64_t largest_free_block_bytes = 1 << 20;
  std::int64_t stack_limit_bytes = 8 << 20;
  std::int64_t LargestFreeBlockBytes() override { return largest_free_block_bytes; }
  std::int64_t StackLimitBytes() override { return stack_limit_bytes; }
};

// One of each, wired into a platform::Platform.
struct FakePlatform {
  FakePlatform() { files.clock = &clock; }
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  FakeFileSystem files;
  FakeClock clock;
  FakeInterrupts interrupts = FakeInterrupts::PlainDos();
  RecordingConsole console;
  FakeMemory memory;
  platform::Platform services{files, clock, interrupts, console, memory};
};

}  // namespace support
