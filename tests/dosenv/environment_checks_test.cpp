// SPDX-License-Identifier: MIT
#include "dosenv/environment_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "dosenv/multitasker.h"
#include "dosenv/run_end.h"
#include "platform/posix_platform.h"
#include "support/fake_platform.h"
#include "support/run_step.h"

namespace dosenv {
namespace {

using support::FakeInterrupts;
using support::FakeMemory;
using support::RecordingConsole;

// The order of the tests is DOS version, processor, SHARE. The first case fails all three and must
// name only the version; each later failing case passes the tests before its own.
TEST(EnvironmentChecksTest, OnlyTheFirstFailingTestIsReportedWithExitCode99) {
  struct Case {
    const char* what;
    // The minor number is in the high byte, so 0x1E03 is 3.30 and 0x1403 is 3.20. Comparing the
    // whole word would put DOS 10.00 (0x000A) below 3.20, which is why majors 10 and 20 are among
    // the cases.
    std::uint16_t version_ax;  // AL major, AH minor
    // The flags as read back after an attempt to clear them. An 8088 still shows the top four bits
    // set, as in 0xF000 and 0xF002; 0x7000 has only three of them and must pass.
    std::uint16_t flags;
    bool share;
    const char* message;  // nullptr: the run goes on
  };
  const Case cases[] = {
      {"DOS 3.10 on an 8088 without SHARE", 0x0A03, 0xF000, false,
       "This program requires DOS 3.20 or higher.\n"},
      {"DOS 3.30 on an 8088", 0x1E03, 0xF002, true,
       "This program requires at least a 80286 CPU.\n"},
      {"DOS 3.30 on an 80286 without SHARE", 0x1E03, 0x0000, false,
       "This program requires SHARE.EXE to be installed.\n"},
      {"DOS 3.20 exactly", 0x1403, 0x0000, true, nullptr},
      {"DOS 10.00", 0x000A, 0x7000, true, nullptr},
      {"DOS 20.00", 0x0014, 0x0000, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeInterrupts interrupts = FakeInterrupts::PlainDos();
    interrupts.answers[{platform::kIntDos, 0x3000}] = {.ax = c.version_ax};
    // SHARE answers its installation check with 0xFF in AL; an AL of 0 means it is not loaded.
    interrupts.answers[{platform::kIntMultiplex, 0x1000}] = {
        .ax = static_cast<std::uint16_t>(c.share ? 0x10FF : 0x1000)};
    interrupts.flags_after_clearing = c.flags;
    RecordingConsole console;
    const std::optional<int> exit_code =
        support::ExitCodeOf(console, [&] { CheckEnvironment(interrupts); });
    EXPECT_EQ(interrupts.calls.size(), 2U);  // both probes are made before any test
    if (c.message == nullptr) {
      EXPECT_EQ(exit_code, std::nullopt);
      EXPECT_EQ(console.output, "");
      EXPECT_EQ(console.failure_from, std::string::npos);
    } else {
      EXPECT_EQ(exit_code, driver::kExitEnvironment);
      EXPECT_EQ(console.output, c.message);
      EXPECT_EQ(console.Failure(), c.message);
    }
  }
}

// The size asked for is compared with the largest single free block, and an equal size is enough.
// A request of 0 bytes passes as well.
TEST(EnvironmentChecksTest, EnsureHeapPassesAtTheLargestBlockAndStopsOneByteAbove) {
  FakeMemory memory;
  memory.largest_free_block_bytes = 19934;
  RecordingConsole console;
  EXPECT_NO_THROW(EnsureHeap(memory, 19934, "VELMORAN.Cfg"));
  EXPECT_NO_THROW(EnsureHeap(memory, 0, "none"));
  EXPECT_EQ(console.output, "");
  EXPECT_EQ(console.failure_from, std::string::npos);

  memory.largest_free_block_bytes = 19933;
  // Caught by hand so that the fields of the Stop can be checked and then handed to ReportStop,
  // which writes the text examined below. FAIL covers the case where nothing is thrown.
  try {
    EnsureHeap(memory, 19934, "VELMORAN.Cfg");
    FAIL() << "EnsureHeap returned";
  } catch (const Stop& stop) {
    EXPECT_EQ(stop.kind, StopKind::kOutOfMemory);
    EXPECT_EQ(stop.file, "VELMORAN.Cfg");
    // The caller's file without its folders, and its line.
    EXPECT_TRUE(stop.where.starts_with("environment_checks_test.cpp:")) << stop.where;
    EXPECT_EQ(driver::ReportStop(console, stop), driver::kExitHeap);
  }
  // Only the head and the end of the output are compared, because the place between them changes
  // when lines of this test move. The ASSERT also guards the substr that follows, whose start
  // would wrap around on an output shorter than two characters.
  const std::string head = "\n\nOut of memory @VELMORAN.Cfg\nRuntime error 203 at ";
  ASSERT_EQ(console.output.substr(0, head.size()), head);
  EXPECT_EQ(console.output.substr(console.output.size() - 2), ".\n");
  EXPECT_EQ(console.failure_from, 0U);
}

// The real layer on Linux: every check passes, no multitasker is found, so that the waits
// between attempts are sleeps, and the heap holds the largest block the run asks for.
TEST(EnvironmentChecksTest, TheLinuxLayerPassesEveryCheckAsPlainDosWithShare) {
  constexpr std::int32_t kConfigurationBlockBytes = 19934;  // the largest block a run asks for
  platform::PosixPlatform posix;
  platform::Platform& services = posix.services();
  RecordingConsole console;
  // No exit code means that the check returned instead of stopping the run.
  EXPECT_EQ(support::ExitCodeOf(console, [&] { CheckEnvironment(services.interrupts); }),
            std::nullopt);
  EXPECT_EQ(
      support::ExitCodeOf(
          console, [&] { EnsureHeap(services.memory, kConfigurationBlockBytes, "VELMORAN.Cfg"); }),
      std::nullopt);
  EXPECT_EQ(console.output, "");
  EXPECT_EQ(DetectMultitasker(services.interrupts), MultitaskerKind::NoMultitasker);
}

}  // namespace
}  // namespace dosenv
