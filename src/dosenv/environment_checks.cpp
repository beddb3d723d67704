// SPDX-License-Identifier: MIT
// Start-up environment checks and the heap guard.
#include "dosenv/environment_checks.h"

#include <string>

#include "dosenv/run_end.h"
#include "textutil/fixed_width.h"

namespace dosenv {
namespace {

constexpr std::uint16_t kShareInstallationCheck = 0x1000;
constexpr std::uint16_t kGetDosVersion = 0x3000;
constexpr std::uint16_t kHighNibble = 0xF000;

}  // namespace

// EndRun throws, so the order of the three tests sets their priority: with DOS 3.10 and no SHARE,
// the stop is kDosTooOld.
void CheckEnvironment(platform::Interrupts& interrupts) {
  // All three probes come first; only the first failing test is reported.
  const bool share_installed =
      interrupts.Call(platform::kIntMultiplex, {.ax = kShareInstallationCheck}).al() == 0xFF;
  // Processors before the 80286 always read the top four flag bits as ones, so finding all four
  // still set after clearing them marks such a processor.
  const bool before_80286 =
      (interrupts.FlagsAfterClearingHighNibble() & kHighNibble) == kHighNibble;
  const platform::Registers version = interrupts.Call(platform::kIntDos, {.ax = kGetDosVersion});
  // DOS returns the major version in AL and the minor in AH: 3.20 gives 3 * 100 + 20 = 320, the
  // lowest version accepted.
  const unsigned version_number = version.al() * 100U + version.ah();

  if (version_number < kLowestDosVersion) EndRun(StopKind::kDosTooOld);
  if (before_80286) EndRun(StopKind::kProcessorTooOld);
  if (!share_installed) EndRun(StopKind::kShareMissing);
}

void EnsureHeap(platform::Memory& memory, std::int32_t size_bytes, std::string_view tag,
                const char* caller_file, int caller_line) {
  // A request of zero or less passes without asking the heap; a free block of exactly the size is
  // enough.
  if (size_bytes <= 0 || memory.LargestFreeBlockBytes() >= size_bytes) return;
  std::string_view file = caller_file;
  // "src/driver/run.cpp" becomes "run.cpp"; a name without a slash stays whole.
  if (const std::size_t slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  EndRun(StopKind::kOutOfMemory, std::string(tag), std::nullopt,
         std::string(file) + ":" + textutil::IntToText(caller_line).str());
}

}  // namespace dosenv
