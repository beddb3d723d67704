// SPDX-License-Identifier: MIT
// What the fuzz targets share: the sample board's files, a whole run on the in-memory platform,
// and the checks that must hold after every run whatever the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_platform.h"

namespace fuzzing {

// The sample board as the build made it, read once.
struct SampleBoard {
  std::string config;      // KESTRA.CFG, DataDirectory C:\BBS\DATA\ .
  std::string statfile;    // C:\BBS\DATA\STATFILE
  std::string users;       // C:\BBS\DATA\USERS.DAT
  std::string exclusions;  // VELMORAN.EXC
  std::string english;     // VELMORAN.E
  std::string norwegian;   // VELMORAN.N
};
const SampleBoard& TheSampleBoard();

// The names the in-memory board's files have, as the run asks for them.
inline constexpr const char* kConfigName = "KESTRA.CFG";
inline constexpr const char* kStatFileName = "C:\\BBS\\DATA\\STATFILE";
inline constexpr const char* kUsersName = "C:\\BBS\\DATA\\USERS.DAT";
inline constexpr const char* kExclusionName = "VELMORAN.EXC";
inline constexpr const char* kEnglishName = "VELMORAN.E";
inline constexpr const char* kNorwegianName = "VELMORAN.N";
inline constexpr const char* kBulletinBase = "BULLET";

std::string AsBytes(const std::uint8_t* data, std::size_t size);

// Puts the whole sample board into `fake` and sets the clock to a late hour of a day with
// two-digit fields; a target then replaces the one file it fuzzes.
void LayOutSampleBoard(support::FakePlatform& fake);
void SetRunTime(support::FakeClock& clock);

// Runs the whole job on `fake` with `parameters` and checks what must always hold: exit code 0
// or 1; only the bulletins <base>.<c> and <base>.GR<c> created, nothing else, in no other
// folder; each of them 1604 and 2195 bytes; a run that ends well has written both of each.
// No other exit code is allowed here: the targets pass three parameters (no usage text, 2), the
// fake interrupts are plain DOS with SHARE (no unsuitable environment, 99) and the fake memory
// has room for the configuration record (no 203); under the sanitizers an allocation too big
// stops the fuzzer rather than throwing, and such an allocation from a file's bytes is a fault.
void RunAndCheck(support::FakePlatform& fake, const std::vector<std::string>& parameters);

// With VELMORAN_FUZZ_SHOW set, writes a run's exit code and console output to stderr: to see
// what a kept input does.
void Show(int exit_code, const std::string& console_output);

// Reports a broken rule and stops the fuzzer, which keeps the input as a crash-* file.
[[noreturn]] void Violation(std::string_view rule, std::string_view detail);

// The bulletin sizes every bulletin has, whatever the data.
inline constexpr std::size_t kAsciiBulletinBytes = 1604;
inline constexpr std::size_t kAnsiBulletinBytes = 2195;

}  // namespace fuzzing
