// The fixed interrupt answers, the date and the sleeps of the clock, the heap probe and the
// console's bytes on a redirected standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/posix_clock.h"
#include "platform/posix_console.h"
#include "platform/posix_interrupts.h"
#include "platform/posix_memory.h"
#include "platform/posix_platform.h"
#include "support/files.h"
#include "support/platform_values.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

TEST(PosixInterruptsTest, AnswersAsPlainDosWithShareOnAn80286) {
  struct Case {
    const char* name;
    std::uint8_t vector;
    std::uint16_t ax_in;
    std::uint16_t ax_out;
  };
  const Case cases[] = {
      {"DOS version 7.10", kIntDos, 0x3000, 0x0A07},
      {"DESQview test refused as a bad date", kIntDos, 0x2B01, 0x2BFF},
      {"SHARE installed", kIntMultiplex, 0x1000, 0x10FF},
      {"no enhanced-mode Windows", kIntMultiplex, 0x1600, 0x1600},
      {"time-slice release unanswered", kIntMultiplex, 0x1680, 0x1680},
      {"DESQview call unanswered", kIntDesqview, 0x1000, 0x1000},
  };
  PosixInterrupts interrupts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Registers in;
    in.ax = c.ax_in;
    in.bx = 0x0200;
    in.cx = 0x4445;
    in.dx = 0x5351;
    Registers out = interrupts.Call(c.vector, in);
    EXPECT_EQ(out.ax, c.ax_out);
    EXPECT_EQ(out.bx, in.bx);
    EXPECT_EQ(out.cx, in.cx);
    EXPECT_EQ(out.dx, in.dx);
  }
  EXPECT_EQ(interrupts.FlagsAfterClearingHighNibble() & 0xF000U, 0U);
}

TEST(PosixClockTest, GivesTheDateAndSleepsAtLeastTheTimeAsked) {
  PosixClock clock;
  LocalDateTime today = clock.Today();
  EXPECT_GE(today.year, 2024);
  EXPECT_GE(today.month, 1);
  EXPECT_LE(today.month, 12);
  for (std::uint32_t milliseconds : {0U, 1U, 10U, 30U}) {
    SCOPED_TRACE(milliseconds);
    struct timespec before {};
    struct timespec after {};
    clock_gettime(CLOCK_MONOTONIC, &before);
    clock.Sleep(milliseconds);
    clock_gettime(CLOCK_MONOTONIC, &after);
    const std::int64_t slept_ns =
        (after.tv_sec - before.tv_sec) * 1'000'000'000LL + (after.tv_nsec - before.tv_nsec);
    EXPECT_GE(slept_ns, static_cast<std::int64_t>(milliseconds) * 1'000'000);
  }
}

TEST(PosixMemoryTest, FindsAtLeastTheHostConfigurationBlock) {
  PosixMemory memory;
  std::int64_t largest = memory.LargestFreeBlockBytes();
  EXPECT_GE(largest, 19934);
  EXPECT_LE(largest, 0x7FFFFFFF);
}

TEST(PosixConsoleTest, WritesBytesAndLineEndsButNoClearSequenceIntoAFile) {
  support::TempFolder folder;
  const std::string path = folder / "console.out";
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(saved, 0);
  ASSERT_GE(out, 0);
  ASSERT_GE(dup2(out, STDOUT_FILENO), 0);
  {
    PosixConsole console;
    console.ClearScreen();
    console.Write("Reading ");
    console.Write("C:\\BBS\\USERS.DAT \x9B");  // code page 865 bytes pass as they are
    console.EndLine();
    console.EndLine();
  }
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(out);
  EXPECT_EQ(support::ReadFile(path), "Reading C:\\BBS\\USERS.DAT \x9B\n\n");
}

TEST(PosixPlatformTest, HandsOutOneOfEachService) {
  PosixPlatform posix;
  Platform& services = posix.services();
  EXPECT_EQ(services.interrupts.Call(kIntMultiplex, Registers{0x1000, 0, 0, 0}).al(), 0xFF);
  EXPECT_EQ(services.files.Find("/nonexistent-velmoran-folder/*.*", 0x27).error.code,
            DosError::kPathNotFound);
}

}  // namespace
}  // namespace platform
