// SPDX-License-Identifier: MIT
// Runs under small stack limits, as `ulimit -s` sets them: a run works or ends for lack of
// memory, never by a signal.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "end_to_end/board_fixture.h"

namespace end_to_end {
namespace {

// Under every stack limit at which the system can start the program at all, a run works or
// ends for lack of memory, never by a signal, and under the 256 KiB of `ulimit -s 256` it works.
// Below about 16 KiB the system's loader (and the sanitizers' runtime, below about 20 KiB) dies
// now and then before the program starts, whatever the program: those limits are not tried.
TEST(EndToEnd, UnderAnyStackLimitARunWorksOrEndsForLackOfMemory) {
  const rlim_t limits_kib[] = {20, 24, 32, 48, 63, 64, 96, 128, 256, 1024};
  int worked = 0;
  int out_of_memory = 0;
  for (const rlim_t kib : limits_kib) {
    SCOPED_TRACE(kib);
    Board board;
    PutSmallBoard(board);
    board.Put("BULLET.E", kOldBulletin);
    board.Put("BULLET.GRE", kOldBulletin);
    const RunOptions options{.stack_limit = kib * 1024};
    bool starts = true;
    RunResult version;
    for (int attempt = 0; attempt < 3 && starts; ++attempt) {
      version = board.Run({"--version"}, options);
      starts = version.exit_code == 0;
    }
    if (!starts) {
      // Below what the system's loader needs on this machine: no program starts reliably.
      EXPECT_LT(kib, 64U) << version;
      continue;
    }
    const RunResult run = board.Run({"KESTRA.CFG", "BULLET", "/S"}, options);
    if (run.exit_code == 203) {
      ++out_of_memory;
      EXPECT_EQ(run.out, Framed("Not enough memory to run VELMORAN"));
      EXPECT_EQ(board.Get("BULLET.E"), kOldBulletin);
      EXPECT_EQ(board.Get("BULLET.GRE"), kOldBulletin);
      EXPECT_LT(kib, 256U);
      continue;
    }
    ASSERT_EQ(run.exit_code, 0) << run;
    ++worked;
    EXPECT_EQ(board.Get("BULLET.E").size(), 1604U);
    EXPECT_EQ(board.Get("BULLET.GRE").size(), 2195U);
  }
  EXPECT_GT(worked, 0);
  EXPECT_GT(out_of_memory, 0);
}

}  // namespace
}  // namespace end_to_end
