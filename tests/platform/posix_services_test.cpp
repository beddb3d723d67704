// SPDX-License-Identifier: MIT
// The date and the sleeps of the clock, the heap probe under a limit of the address space, and
// the console's bytes on a redirected standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "platform/posix_clock.h"
#include "platform/posix_console.h"
#include "platform/posix_memory.h"
#include "platform/posix_platform.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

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

// Bytes of address space this process has mapped, from /proc/self/statm.
std::int64_t MappedBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t pages = 0;
  statm >> pages;
  return pages * sysconf(_SC_PAGESIZE);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceCanBeLimited = false;
#else
constexpr bool kAddressSpaceCanBeLimited = true;
#endif

TEST(PosixMemoryTest, TheLargestBlockFollowsWhatTheSystemGrants) {
  if (!kAddressSpaceCanBeLimited) {
    GTEST_SKIP() << "the sanitizer's shadow memory needs an unlimited address space";
  }
  PosixMemory memory;
  // Unlimited, the probe finds its largest size; the block it names can be had.
  const std::int64_t unlimited = memory.LargestFreeBlockBytes();
  void* block = std::malloc(static_cast<std::size_t>(unlimited));
  EXPECT_NE(block, nullptr) << unlimited << " bytes";
  std::free(block);
  // With 64 MiB of address space left, it finds between half of that and all of it: a probe
  // that answered without asking the allocator would give the same number as above.
  constexpr std::int64_t kHeadroom = 64 << 20;
  const int outcome = support::RunInChild([&] {
    const rlim_t limit = static_cast<rlim_t>(MappedBytes() + kHeadroom);
    const struct rlimit address_space { limit, limit };
    if (setrlimit(RLIMIT_AS, &address_space) != 0) return 10;
    const std::int64_t limited = memory.LargestFreeBlockBytes();
    if (limited >= kHeadroom) return 11;
    if (limited < kHeadroom / 4) return 12;
    return 0;
  });
  EXPECT_EQ(outcome, 0) << "10: setrlimit failed, 11: above the limit, 12: far below it";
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

// Standard output on a pseudo-terminal: the clear sequence goes only to a terminal whose TERM
// says it knows one.
TEST(PosixConsoleTest, ClearsOnlyATerminalThatKnowsHow) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  struct termios raw {};
  ASSERT_EQ(tcgetattr(terminal, &raw), 0);
  cfmakeraw(&raw);  // the bytes as written, no CR added to a line end
  ASSERT_EQ(tcsetattr(terminal, TCSANOW, &raw), 0);
  struct Case {
    const char* name;
    std::optional<std::string> term;
    bool clears;
  } const cases[] = {
      {"TERM unset", std::nullopt, false}, {"TERM empty", "", false},
      {"TERM dumb", "dumb", false},        {"TERM xterm", "xterm", true},
      {"TERM linux", "linux", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_GE(dup2(terminal, STDOUT_FILENO), 0);
    {
      PosixConsole console(ConsoleEnvironment{.term = c.term, .journal_stream = std::nullopt});
      console.ClearScreen();
      console.Write("Dravento");
      console.EndLine();
    }
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // Read up to the line end, each wait bounded so that a console that wrote nothing fails
    // instead of hanging.
    std::string shown;
    while (shown.find('\n') == std::string::npos) {
      struct pollfd ready {};
      ready.fd = master;
      ready.events = POLLIN;
      ASSERT_EQ(poll(&ready, 1, 10000), 1) << shown;
      char chunk[64];
      const ssize_t count = read(master, chunk, sizeof chunk);
      ASSERT_GT(count, 0);
      shown.append(chunk, static_cast<std::size_t>(count));
    }
    EXPECT_EQ(shown, std::string(c.clears ? "\x1b[2J\x1b[H" : "") + "Dravento\n");
  }
  close(terminal);
  close(master);
}

TEST(PosixPlatformTest, HandsOutOneOfEachService) {
  PosixPlatform posix;
  Platform& services = posix.services();
  EXPECT_EQ(services.interrupts.Call(kIntMultiplex, Registers{0x1000, 0, 0, 0}).al(), 0xFF);
  EXPECT_EQ(services.files.Find("/nonexistent-velmoran-folder/*.*", 0x27).error().code,
            DosError::kPathNotFound);
}

}  // namespace
}  // namespace platform
