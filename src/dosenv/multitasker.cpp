// Multitasker detection, time-slice release and the tick-counter wait.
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
constexpr std::uint32_t kTicksPerSecond = 18;
constexpr std::uint32_t kLastTickOfDay = platform::kTicksPerDay - 1;  // 001800AFh

}  // namespace

MultitaskerKind DetectMultitasker(platform::Interrupts& interrupts) {
  const platform::Registers desqview = interrupts.Call(
      platform::kIntDos, {.ax = kDesqviewPresenceTest, .cx = kLettersDE, .dx = kLettersSQ});
  if (desqview.al() != 0xFF) {
    interrupts.Call(platform::kIntDesqview, {.ax = kDesqviewInterfaceLevel, .bx = kLevel200});
    return MultitaskerKind::DESQview;
  }
  const platform::Registers windows =
      interrupts.Call(platform::kIntMultiplex, {.ax = kWindowsEnhancedCheck});
  switch (windows.al()) {
    case 0x00:
    case 0x80:
    case 0x01:
    case 0xFF:
      return MultitaskerKind::NoMultitasker;  // no Windows, or one with nothing to release to
    default:
      return MultitaskerKind::WindowsEnhanced;
  }
}

void ReleaseTimeSlice(MultitaskerKind kind, platform::Interrupts& interrupts) {
  switch (kind) {
    case MultitaskerKind::DESQview:
      interrupts.Call(platform::kIntDesqview, {.ax = kDesqviewPause});
      break;
    case MultitaskerKind::WindowsEnhanced:
      interrupts.Call(platform::kIntMultiplex, {.ax = kWindowsReleaseSlice});
      break;
    case MultitaskerKind::NoMultitasker:
      break;
  }
}

void WaitMs(std::uint16_t milliseconds, MultitaskerKind kind, platform::Clock& clock,
            platform::Interrupts& interrupts) {
  const std::uint32_t ticks = (milliseconds / 1000U) * kTicksPerSecond;
  const std::uint32_t start = clock.BiosTicks();
  std::uint32_t target = start + ticks;
  auto poll = [&] {
    ReleaseTimeSlice(kind, interrupts);
    return clock.BiosTicks();
  };
  if (target > kLastTickOfDay) {
    // The counter returns to 0 at midnight; subtracting one less than a day's ticks makes a
    // wait across midnight one tick longer, as the host's own timing always was.
    target -= kLastTickOfDay;
    std::uint32_t previous = start;
    for (;;) {
      const std::uint32_t reading = poll();
      if (reading < previous) break;
      previous = reading;
    }
  }
  while (poll() < target) {
  }
}

}  // namespace dosenv
