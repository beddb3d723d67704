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

void CheckEnvironment(platform::Interrupts& interrupts, platform::Console& console) {
  // All three probes come first; only the first failing test is reported.
  const bool share_installed =
      interrupts.Call(platform::kIntMultiplex, {.ax = kShareInstallationCheck}).al() == 0xFF;
  const bool before_80286 =
      (interrupts.FlagsAfterClearingHighNibble() & kHighNibble) == kHighNibble;
  const platform::Registers version = interrupts.Call(platform::kIntDos, {.ax = kGetDosVersion});
  const unsigned version_number = version.al() * 100U + version.ah();

  const char* failure = nullptr;
  if (version_number < kLowestDosVersion) {
    failure = "This program requires DOS 3.20 or higher.";
  } else if (before_80286) {
    failure = "This program requires at least a 80286 CPU.";
  } else if (!share_installed) {
    failure = "This program requires SHARE.EXE to be installed.";
  }
  if (failure == nullptr) return;
  console.BeginFailure();
  console.Write(failure);
  console.EndLine();
  EndRun(kExitEnvironment);
}

void EnsureHeap(platform::Memory& memory, platform::Console& console, std::int32_t size_bytes,
                std::string_view tag, const char* caller_file, int caller_line) {
  if (size_bytes <= 0 || memory.LargestFreeBlockBytes() >= size_bytes) return;
  console.BeginFailure();
  console.EndLine();
  console.EndLine();
  console.Write("Out of memory @");
  console.Write(tag);
  console.EndLine();
  std::string_view file = caller_file;
  if (const std::size_t slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  console.Write("Runtime error 203 at ");
  console.Write(file);
  console.Write(":");
  console.Write(textutil::IntToText(caller_line));
  console.Write(".");
  console.EndLine();
  EndRun(kExitHeap);
}

}  // namespace dosenv
