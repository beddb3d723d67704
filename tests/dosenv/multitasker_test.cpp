#include "dosenv/multitasker.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace dosenv {
namespace {

using testing_support::FakeClock;
using testing_support::FakeInterrupts;

TEST(MultitaskerTest, DetectionAsksDesqviewFirstThenWindows) {
  struct Case {
    const char* what;
    std::uint8_t desqview_al;
    std::uint8_t windows_al;
    MultitaskerKind expected;
  };
  const Case cases[] = {
      {"DESQview", 0x00, 0x00, MultitaskerKind::DESQview},
      {"Windows 3 enhanced", 0xFF, 0x03, MultitaskerKind::WindowsEnhanced},
      {"Windows 4", 0xFF, 0x04, MultitaskerKind::WindowsEnhanced},
      {"plain DOS", 0xFF, 0x00, MultitaskerKind::NoMultitasker},
      {"Windows/386 2.x", 0xFF, 0x01, MultitaskerKind::NoMultitasker},
      {"Windows 2.x", 0xFF, 0xFF, MultitaskerKind::NoMultitasker},
      {"XMS driver answer", 0xFF, 0x80, MultitaskerKind::NoMultitasker},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeInterrupts interrupts;
    interrupts.answers[{platform::kIntDos, 0x2B01}] = {.ax = c.desqview_al};
    interrupts.answers[{platform::kIntMultiplex, 0x1600}] = {.ax = c.windows_al};
    EXPECT_EQ(DetectMultitasker(interrupts), c.expected);
    ASSERT_FALSE(interrupts.calls.empty());
    EXPECT_EQ(interrupts.calls[0].in.cx, 0x4445);
    EXPECT_EQ(interrupts.calls[0].in.dx, 0x5351);
    const bool desqview = c.expected == MultitaskerKind::DESQview;
    EXPECT_EQ(interrupts.CountCalls(platform::kIntDesqview, 0xDE0B), desqview ? 1 : 0);
    EXPECT_EQ(interrupts.CountCalls(platform::kIntMultiplex, 0x1600), desqview ? 0 : 1);
  }
}

TEST(MultitaskerTest, DesqviewIsToldInterfaceLevel200) {
  FakeInterrupts interrupts;
  interrupts.answers[{platform::kIntDos, 0x2B01}] = {.ax = 0x0200};
  DetectMultitasker(interrupts);
  ASSERT_EQ(interrupts.calls.size(), 2U);
  EXPECT_EQ(interrupts.calls[1].in.bx, 0x0200);
}

TEST(MultitaskerTest, ReleaseUsesTheCallOfEachKind) {
  FakeInterrupts interrupts;
  ReleaseTimeSlice(MultitaskerKind::DESQview, interrupts);
  ReleaseTimeSlice(MultitaskerKind::WindowsEnhanced, interrupts);
  ReleaseTimeSlice(MultitaskerKind::NoMultitasker, interrupts);
  ASSERT_EQ(interrupts.calls.size(), 2U);
  EXPECT_EQ(interrupts.calls[0].vector, platform::kIntDesqview);
  EXPECT_EQ(interrupts.calls[0].in.ax, 0x1000);
  EXPECT_EQ(interrupts.calls[1].vector, platform::kIntMultiplex);
  EXPECT_EQ(interrupts.calls[1].in.ax, 0x1680);
}

TEST(MultitaskerTest, WaitCountsWholeSecondsOf18TicksAndCrossesMidnight) {
  struct Case {
    std::uint16_t milliseconds;
    std::uint32_t start;
    std::uint32_t ticks_waited;
  };
  const Case cases[] = {
      {0, 1000, 0},       {10, 1000, 0},     {100, 1000, 0},   {999, 1000, 0},
      {1000, 1000, 18},   {1999, 1000, 18},  {2500, 1000, 36}, {65535, 1000, 1170},
      {1000, 1573035, 19},  // target 1573053 lies past midnight and becomes 14
      {1000, 1573021, 18},  // target 1573039 is the day's last tick
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.milliseconds) + " ms from " + std::to_string(c.start));
    FakeClock clock;
    FakeInterrupts interrupts;
    clock.ticks = c.start;
    clock.ticks_per_reading = 1;
    WaitMs(c.milliseconds, MultitaskerKind::WindowsEnhanced, clock, interrupts);
    // The first reading is the start; every further reading follows one release.
    const int releases = interrupts.CountCalls(platform::kIntMultiplex, 0x1680);
    EXPECT_EQ(releases, clock.tick_readings - 1);
    EXPECT_EQ(static_cast<std::uint32_t>(releases), c.ticks_waited == 0 ? 1U : c.ticks_waited);
  }
}

}  // namespace
}  // namespace dosenv
