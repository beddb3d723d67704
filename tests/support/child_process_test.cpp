// SPDX-License-Identifier: MIT
// A child with a fixed clock: it sees the clock stand still at the time asked, and one that is
// killed leaves nothing of libfaketime's in /dev/shm for a later child of its pid to trip over.
#include "support/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(FixedClockTest, TheChildSeesTheClockStandStillAtItsTime) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  support::ChildCommand command;
  command.argv = {"/usr/bin/date", "+%F %T"};
  command.environment = support::ProgramEnvironment();
  command.fixed_clock = support::FixedClock{"2026-12-21 23:59:07"};
  const support::ChildResult run = support::RunChild(command);
  ASSERT_EQ(run.exit_code, 0) << run;
  EXPECT_EQ(run.out, "2026-12-21 23:59:07\n");
}

TEST(FixedClockTest, AKilledChildLeavesNothingInDevShm) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  support::ChildCommand command;
  command.argv = {"/usr/bin/sleep", "60"};
  command.environment = support::ProgramEnvironment();
  command.fixed_clock = support::FixedClock{"2026-12-21 23:59:07"};
  const support::StartedChild child = support::StartChild(command);
  ASSERT_TRUE(child.started());
  const std::string pid = std::to_string(child.pid());
  const fs::path memory = "/dev/shm/faketime_shm_" + pid;
  const fs::path semaphore = "/dev/shm/sem.faketime_sem_" + pid;
  // The library makes both as the child starts.
  for (int waited_ms = 0; waited_ms < 10'000 && !(fs::exists(memory) && fs::exists(semaphore));
       waited_ms += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(fs::exists(memory) && fs::exists(semaphore)) << "no names of " << pid;
  kill(child.pid(), SIGKILL);
  const support::ChildResult run = support::WaitFor(child);
  EXPECT_EQ(run.exit_code, -SIGKILL) << run;
  EXPECT_FALSE(fs::exists(memory));
  EXPECT_FALSE(fs::exists(semaphore));
}

}  // namespace
