// SPDX-License-Identifier: MIT
#include "dosenv/multitasker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace dosenv {
namespace {

using support::FakeClock;
using support::FakeInterrupts;

// An AL other than 0xFF in the first answer means DESQview, and Windows is then not asked. Of the
// Windows answers only 3 and 4 count here: 0x01 and 0xFF are Windows 2.x, which is treated like
// plain DOS, as are 0x00 and 0x80.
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
    // The letters DE and SQ, passed in the registers of the DOS set-date call. They form no valid
    // date, so plain DOS refuses the call with AL 0xFF and leaves its date alone.
    EXPECT_EQ(interrupts.calls[0].in.cx, 0x4445);
    EXPECT_EQ(interrupts.calls[0].in.dx, 0x5351);
    const bool desqview = c.expected == MultitaskerKind::DESQview;
    // The two calls exclude each other: the interface level is set only once DESQview is found,
    // and the Windows query is made only when it is not.
    EXPECT_EQ(interrupts.CountCalls(platform::kIntDesqview, 0xDE0B), desqview ? 1 : 0);
    EXPECT_EQ(interrupts.CountCalls(platform::kIntMultiplex, 0x1600), desqview ? 0 : 1);
  }
}

TEST(MultitaskerTest, DesqviewIsToldInterfaceLevel200) {
  FakeInterrupts interrupts;
  // Only AL decides, and it is 0 here, so the nonzero high byte does not stop the detection.
  interrupts.answers[{platform::kIntDos, 0x2B01}] = {.ax = 0x0200};
  DetectMultitasker(interrupts);
  ASSERT_EQ(interrupts.calls.size(), 2U);
  EXPECT_EQ(interrupts.calls[1].in.bx, 0x0200);
}

// Three releases leave two calls, since without a multitasker there is nobody to give the time to
// and no interrupt is made.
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

// Giving up the time slice does not shorten the sleep, and a long delay is not cut into several
// sleeps with a release for each. A delay of 0 ms still makes its release and one sleep of 0.
TEST(MultitaskerTest, AWaitReleasesTheTimeSliceOnceAndSleepsTheWholeDelay) {
  struct Case {
    MultitaskerKind kind;
    std::uint8_t vector;
    std::uint16_t release_ax;
  };
  const Case kinds[] = {
      {MultitaskerKind::DESQview, platform::kIntDesqview, 0x1000},
      {MultitaskerKind::WindowsEnhanced, platform::kIntMultiplex, 0x1680},
      {MultitaskerKind::NoMultitasker, 0, 0},
  };
  for (const Case& c : kinds) {
    // The ends of the 16-bit range, and the values on either side of one second.
    for (std::uint16_t milliseconds : std::vector<std::uint16_t>{0, 10, 100, 999, 1000, 65535}) {
      SCOPED_TRACE(std::to_string(milliseconds) + " ms under kind " +
                   std::to_string(static_cast<int>(c.kind)));
      FakeClock clock;
      FakeInterrupts interrupts;
      WaitMs(milliseconds, c.kind, clock, interrupts);
      // The braces make a list of one element with this value; parentheses would make a vector of
      // that many zeros.
      EXPECT_EQ(clock.sleeps_ms, std::vector<std::uint32_t>{milliseconds});
      // The vector and register value of this kind are mere fillers and are not compared, as no
      // call may be made at all.
      if (c.kind == MultitaskerKind::NoMultitasker) {
        EXPECT_TRUE(interrupts.calls.empty());
      } else {
        // Together the two counts show that the only interrupt made is the release itself.
        EXPECT_EQ(interrupts.calls.size(), 1U);
        EXPECT_EQ(interrupts.CountCalls(c.vector, c.release_ax), 1);
      }
    }
  }
}

}  // namespace
}  // namespace dosenv
