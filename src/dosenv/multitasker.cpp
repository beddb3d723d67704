// SPDX-License-Identifier: MIT
// Multitasker detection, time-slice release and the wait between attempts.
#include "dosenv/multitasker.h"

namespace dosenv {
namespace {

constexpr std::uint16_t kDesqviewPresenceTest = 0x2B01;  // DOS "set date" with an impossible date
constexpr std::uint16_t kLettersDE = 0x4445;
constexpr std::uint16_t kLettersSQ = 0x5351;
constexpr std::uint16_t kDesqviewInterfaceLevel = 0xDE0B;
constexpr std::uint16_t kLevel200 = 0x0200;
constexpr std::uint16_t kDesqviewPause = 0x1000;
constexpr std::uint16_t kWindowsEnhancedCheck = 0x1600;
constexpr std::uint16_t kWindowsReleaseSlice = 0x1680;
constexpr std::uint8_t kDosRefused = 0xFF;

}  // namespace

// The order matters: Windows is asked only when DESQview did not answer, so at most one kind is
// reported.
MultitaskerKind DetectMultitasker(platform::Interrupts& interrupts) {
  const platform::Registers desqview = interrupts.Call(
      platform::kIntDos, {.ax = kDesqviewPresenceTest, .cx = kLettersDE, .dx = kLettersSQ});
  // Plain DOS rejects the impossible date with FFh in AL; any other value means that DESQview took
  // the call.
  if (desqview.al() != kDosRefused) {
    interrupts.Call(platform::kIntDesqview, {.ax = kDesqviewInterfaceLevel, .bx = kLevel200});
    return MultitaskerKind::DESQview;
  }
  const platform::Registers windows =
      interrupts.Call(platform::kIntMultiplex, {.ax = kWindowsEnhancedCheck});
  // AL holds a version number when enhanced mode runs, for example 3 for Windows 3.x, so the
  // values that mean otherwise are listed and the default accepts the rest.
  switch (windows.al()) {
    case 0x00:
    case 0x80:
    case 0x01:
    case 0xFF:
      return MultitaskerKind::NoMultitasker;  // no Windows, or one with nothing to release to
    default: return MultitaskerKind::WindowsEnhanced;
  }
}

// Uses the call that belongs to the detected kind; with NoMultitasker no interrupt is made, and
// the sleep in WaitMs is the whole wait.
void ReleaseTimeSlice(MultitaskerKind kind, platform::Interrupts& interrupts) {
  switch (kind) {
    case MultitaskerKind::DESQview:
      interrupts.Call(platform::kIntDesqview, {.ax = kDesqviewPause});
      break;
    case MultitaskerKind::WindowsEnhanced:
      interrupts.Call(platform::kIntMultiplex, {.ax = kWindowsReleaseSlice});
      break;
    case MultitaskerKind::NoMultitasker: break;
  }
}

// The slice goes first, so the full sleep still follows it. The 16-bit parameter limits one wait
// to 65535 ms.
void WaitMs(std::uint16_t milliseconds, MultitaskerKind kind, platform::Clock& clock,
            platform::Interrupts& interrupts) {
  ReleaseTimeSlice(kind, interrupts);
  clock.Sleep(milliseconds);
}

}  // namespace dosenv
