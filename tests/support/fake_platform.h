// In-memory stand-ins for the platform, for tests: files that can be scripted busy for the next
// N attempts, a clock whose ticks advance on every reading, interrupts answered from a table,
// and a console that records what was written.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace testing_support {

class FakeFileSystem : public platform::FileSystem {
 public:
  struct Attempt {
    std::string operation;  // "open" or "create"
    std::string path;
    std::uint8_t open_mode;
  };

  // Contents of existing files, by the name the program uses.
  std::map<std::string, std::string> files;
  // The next N attempts on a name fail with a sharing violation.
  std::map<std::string, int> busy_attempts;
  // Names whose reads fail with an I/O error after this many successful reads.
  std::map<std::string, int> read_errors_after;
  // Names whose created content cannot be completed (a full disk): Close fails.
  std::map<std::string, bool> close_fails;
  // Scripted directory searches, by pattern.
  std::map<std::string, std::vector<platform::DirEntry>> find_results;
  std::vector<Attempt> attempts;
  std::vector<std::string> find_patterns;
  std::string discarded;  // where a create whose close fails writes

  platform::OpenAttempt Open(std::string_view path, std::uint8_t open_mode) override;
  platform::OpenAttempt Create(std::string_view path, std::uint8_t open_mode) override;
  std::vector<platform::DirEntry> Find(std::string_view pattern, std::uint8_t attribute_mask,
                                       int& dos_error) override;

  int AttemptsOn(std::string_view path) const;
};

class FakeClock : public platform::Clock {
 public:
  platform::LocalDateTime today;
  platform::LocalDateTime now;
  std::uint32_t ticks = 0;
  std::uint32_t ticks_per_reading = 0;  // the counter advances by this after every reading
  int tick_readings = 0;
  std::vector<std::string> calls;  // "today", "now" in the order asked

  platform::LocalDateTime Today() override {
    calls.push_back("today");
    return today;
  }
  platform::LocalDateTime Now() override {
    calls.push_back("now");
    return now;
  }
  std::uint32_t BiosTicks() override;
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

  void Write(std::string_view bytes) override { output.append(bytes); }
  void EndLine() override { output.push_back('\n'); }
  void ClearScreen() override { output.append("[clear]"); }
};

class FakeMemory : public platform::Memory {
 public:
  std::int64_t largest_free_block_bytes = 1 << 20;
  std::int64_t LargestFreeBlockBytes() override { return largest_free_block_bytes; }
};

// One of each, wired into a platform::Platform.
struct FakePlatform {
  FakePlatform() = default;
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  FakeFileSystem files;
  FakeClock clock;
  FakeInterrupts interrupts = FakeInterrupts::PlainDos();
  RecordingConsole console;
  FakeMemory memory;
  platform::Platform services{files, clock, interrupts, console, memory};
};

}  // namespace testing_support
