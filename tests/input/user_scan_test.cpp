// SPDX-License-Identifier: MIT
#include "input/user_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "dosenv/dos.h"
#include "support/fake_platform.h"
#include "support/host_files.h"
#include "support/run_step.h"

namespace input {
namespace {

using support::MakeUserRecord;
using support::MakeUsersFile;
using support::UserSpec;

constexpr const char* kDirectory = "c:\\bbs\\data\\";
constexpr const char* kUsersPath = "c:\\bbs\\data\\USERS.DAT";
constexpr std::size_t kRecord = 1024;
constexpr std::size_t kChunk = 31 * kRecord;

// A user as handed on, copied out of the scan's buffer.
struct Seen {
  bool sysop;
  std::string name;
  model::Totals counters;
  bool not_ranked;
};

class Recorder final : public UserVisitor {
 public:
  std::vector<Seen> seen;
  void VisitSysOp(const model::User& sysop) override { Keep(true, sysop); }
  void VisitUser(const model::User& user) override { Keep(false, user); }
  void StartOver() override {
    seen.clear();
    ++start_overs;
  }
  int start_overs = 0;

 private:
  void Keep(bool sysop, const model::User& user) {
    seen.push_back({sysop, std::string(user.name), user.counters, user.not_ranked});
  }
};

struct Scan {
  support::FakePlatform fake;
  Recorder recorder;
  std::optional<int> exit_code;

  explicit Scan(std::string users_file) { fake.files.files[kUsersPath] = std::move(users_file); }

  Scan& Run() {
    dosenv::Dos dos{fake.services};
    exit_code = support::ExitCodeOf(fake.console, [&] { ScanUserFile(dos, kDirectory, recorder); });
    return *this;
  }
  std::size_t users() const { return recorder.seen.empty() ? 0 : recorder.seen.size() - 1; }
};

std::string Output(std::size_t chunks) {
  return "Reading C:\\BBS\\DATA\\USERS.DAT\n" + std::string(2 * chunks, '.') + "\n\n";
}

TEST(UserScanTest, DecodesEveryFieldOfEveryRecordInFileOrder) {
  const UserSpec sysop{.name = "Sysop", .ranked_count = -1};
  const UserSpec ann{.name = "Ann Lee",
                     .counter_a = 1,
                     .counter_a_at_reset = 2,
                     .counter_b = 3,
                     .counter_b_at_reset = 4,
                     .counter_c = 5,
                     .counter_c_at_reset = 6,
                     .ranked_count = 70,
                     .ranked_count_at_reset = 60,
                     .online_minutes = 9,
                     .online_minutes_at_reset = 10};
  UserSpec bob{.name = "Bob King",
               .counter_a = std::numeric_limits<std::int32_t>::min(),
               .ranked_count = std::numeric_limits<std::int32_t>::max()};
  bob.not_ranked = 0x80;
  Scan scan(MakeUserRecord(sysop) + MakeUserRecord(ann, '\xFF') + MakeUserRecord(bob));
  scan.Run();
  EXPECT_EQ(scan.exit_code, std::nullopt);
  EXPECT_EQ(scan.fake.console.output, Output(1));
  EXPECT_EQ(scan.fake.files.attempts.at(0).open_mode, platform::kReadDenyNone);
  ASSERT_EQ(scan.recorder.seen.size(), 3U);
  const Seen& s = scan.recorder.seen[0];
  EXPECT_TRUE(s.sysop);
  EXPECT_EQ(s.name, "Sysop");
  EXPECT_EQ(s.counters.ranked_count, -1);
  const Seen& a = scan.recorder.seen[1];
  EXPECT_FALSE(a.sysop);
  EXPECT_EQ(a.name, "Ann Lee");
  EXPECT_EQ(a.counters.counter_a, 1);
  EXPECT_EQ(a.counters.counter_a_at_reset, 2);
  EXPECT_EQ(a.counters.counter_b, 3);
  EXPECT_EQ(a.counters.counter_b_at_reset, 4);
  EXPECT_EQ(a.counters.counter_c, 5);
  EXPECT_EQ(a.counters.counter_c_at_reset, 6);
  EXPECT_EQ(a.counters.ranked_count, 70);
  EXPECT_EQ(a.counters.ranked_count_at_reset, 60);
  EXPECT_EQ(a.counters.online_minutes, 9);
  EXPECT_EQ(a.counters.online_minutes_at_reset, 10);
  EXPECT_FALSE(a.not_ranked);  // unread bytes of 0xFF change nothing
  const Seen& b = scan.recorder.seen[2];
  EXPECT_EQ(b.counters.counter_a, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(b.counters.ranked_count, std::numeric_limits<std::int32_t>::max());
  EXPECT_TRUE(b.not_ranked);
}

TEST(UserScanTest, TheLengthByteIsTakenAsItStands) {
  // 255 characters run over CounterA and beyond: the name is the 255 bytes after the length
  // byte, whatever fields they also belong to.
  const std::string record = MakeUserRecord({.name = std::string(255, 'N'), .counter_a = 7});
  Scan scan(MakeUserRecord({}) + record);
  scan.Run();
  ASSERT_EQ(scan.users(), 1U);
  EXPECT_EQ(scan.recorder.seen[1].name, record.substr(1, 255));
  EXPECT_EQ(scan.recorder.seen[1].counters.counter_a, 7);
}

// The SysOp, then `users` users numbered from 0, with RankedCount one more than the number.
std::string NumberedUsers(std::size_t users) {
  std::string file = MakeUserRecord({.name = "Sysop", .ranked_count = 9});
  for (std::size_t i = 0; i < users; ++i) {
    file += MakeUserRecord(
        {.name = "U" + std::to_string(i), .ranked_count = static_cast<std::int32_t>(i + 1)});
  }
  return file;
}

// Scans `full` cut to `length` bytes: one ".." per 31 records whatever the size of the reads,
// the SysOp always, and the whole records after him.
void ExpectCutScan(const std::string& full, std::size_t length) {
  SCOPED_TRACE(length);
  Scan scan(full.substr(0, length));
  scan.Run();
  ASSERT_EQ(scan.exit_code, std::nullopt);
  const std::size_t after_sysop = length > kRecord ? length - kRecord : 0;
  const std::size_t chunks = std::max<std::size_t>(1, (after_sysop + kChunk - 1) / kChunk);
  ASSERT_EQ(scan.fake.console.output, Output(chunks));
  // The SysOp is handed on even when cut; what is missing reads as zeros.
  ASSERT_FALSE(scan.recorder.seen.empty());
  const Seen& sysop = scan.recorder.seen[0];
  EXPECT_TRUE(sysop.sysop);
  std::string sysop_name = length == 0 ? "" : std::string("Sysop").substr(0, length - 1);
  if (length > 0) sysop_name.resize(5, '\0');
  EXPECT_EQ(sysop.name, sysop_name);
  EXPECT_EQ(sysop.counters.ranked_count, length > 223 ? 9 : 0);
  // Only whole records follow, a cut one is left out.
  const std::size_t whole = after_sysop / kRecord;
  ASSERT_EQ(scan.users(), whole);
  if (whole > 0) {
    const Seen& last = scan.recorder.seen.back();
    EXPECT_EQ(last.name, "U" + std::to_string(whole - 1));
    EXPECT_EQ(last.counters.ranked_count, static_cast<std::int32_t>(whole));
  }
}

TEST(UserScanTest, AFileCutAtEveryLengthUpToTwoChunksAndARecord) {
  // Record 64 begins the third chunk.
  const std::string full = NumberedUsers(2 * kRecordsPerChunk + 1);
  ASSERT_EQ(full.size(), kRecord + 2 * kChunk + kRecord);
  for (std::size_t length = 0; length <= full.size(); ++length) ExpectCutScan(full, length);
}

TEST(UserScanTest, AFileCutAroundTheEndOfAReadAndAtEveryRecordOfTwoReads) {
  constexpr std::size_t kPerRead = kRecordsPerChunk * kChunksPerRead;
  const std::string full = NumberedUsers(2 * kPerRead + 1);
  const std::size_t read_end = kRecord + kPerRead * kRecord;
  for (std::size_t length = read_end - 2 * kRecord; length <= read_end + 2 * kRecord; ++length) {
    ExpectCutScan(full, length);
  }
  for (std::size_t length = 0; length <= full.size(); length += kRecord) {
    ExpectCutScan(full, length);
  }
}

TEST(UserScanTest, ABusyOrMissingUserFileEndsTheRun) {
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "missing" : "busy");
    Scan scan("");
    if (missing) {
      scan.fake.files.files.erase(std::string(kUsersPath));
    } else {
      scan.fake.files.busy_attempts[kUsersPath] = 11;
    }
    scan.Run();
    EXPECT_EQ(scan.exit_code, 1);
    // The same two lines either way; the last attempt's cause tells them apart.
    EXPECT_EQ(scan.fake.console.output,
              "\nMaximum number of retries exceeded\n"
              "Please re-run VELMORAN when USERS.DAT is less busy\n" +
                  std::string(missing ? "  (no such file: " : "  (held by another process: ") +
                  std::string(kUsersPath) + ")\n");
    EXPECT_EQ(scan.fake.files.AttemptsOn(kUsersPath), 11);
    EXPECT_TRUE(scan.recorder.seen.empty());
  }
}

TEST(UserScanTest, AReadErrorEndsTheRunInsteadOfRepeating) {
  // The SysOp and two reads' worth of users, the second read short. A failed read shows one
  // ".." more than the chunks delivered, for the chunk it could not read, as a read of one
  // chunk at a time would show it.
  constexpr std::size_t kPerRead = kRecordsPerChunk * kChunksPerRead;
  constexpr std::size_t kUsers = kPerRead + 52;
  struct Case {
    int good_reads;      // platform reads before the failing one
    std::size_t chunks;  // ".." shown
    std::size_t seen;    // users handed on before the run ends, the SysOp included
  };
  const Case cases[] = {
      {0, 0, 0},                              // the SysOp's record cannot be read
      {1, 1, 1},                              // the first read fails
      {2, kChunksPerRead + 1, 1 + kPerRead},  // the second read fails
      {3, kChunksPerRead + 1, 1 + kPerRead},  // the same, after a part of it was delivered
  };
  std::string file = MakeUserRecord({});
  for (std::size_t i = 0; i < kUsers; ++i) file += MakeUserRecord({.name = "U", .ranked_count = 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.good_reads);
    Scan scan(file);
    scan.fake.files.read_errors_after[kUsersPath] = c.good_reads;
    scan.Run();
    EXPECT_EQ(scan.exit_code, 1);
    EXPECT_EQ(scan.fake.console.output,
              "Reading C:\\BBS\\DATA\\USERS.DAT\n" + std::string(2 * c.chunks, '.') +
                  "\nError reading " + std::string(kUsersPath) +
                  "\n  (input/output error: " + std::string(kUsersPath) + ")\n\n");
    // Users already handed on stay handed on; the run ends before anything is published.
    EXPECT_EQ(scan.recorder.seen.size(), c.seen);
  }
  Scan whole(file);
  whole.Run();
  EXPECT_EQ(whole.exit_code, std::nullopt);
  EXPECT_EQ(whole.fake.console.output, Output((kUsers + kRecordsPerChunk - 1) / kRecordsPerChunk));
  EXPECT_EQ(whole.users(), kUsers);
}

// --- a host that writes while the file is read ----------------------------------------------

const std::string kChangedLine = "USERS.DAT changed while it was read: reading it again\n";

std::string Board(std::string_view prefix, std::size_t users) {
  std::vector<UserSpec> specs{{.name = std::string(prefix) + " Sysop"}};
  for (std::size_t i = 0; i < users; ++i) {
    specs.push_back({.name = std::string(prefix) + std::to_string(i),
                     .ranked_count = static_cast<std::int32_t>(i)});
  }
  return MakeUsersFile(specs);
}

std::vector<std::string> Names(const Scan& scan) {
  std::vector<std::string> names;
  for (const Seen& seen : scan.recorder.seen) names.push_back(seen.name);
  return names;
}

TEST(UserScanWhileTheHostWritesTest, AWriteLockAtTheStartIsWaitedFor) {
  Scan scan(Board("A", 3));
  scan.fake.files.write_locked_looks[kUsersPath] = 4;
  scan.Run();
  EXPECT_EQ(scan.exit_code, std::nullopt);
  EXPECT_EQ(scan.fake.console.output, Output(1));
  EXPECT_EQ(scan.fake.clock.sleeps_ms, std::vector<std::uint32_t>(4, 10));
  EXPECT_EQ(scan.users(), 3U);
  EXPECT_EQ(scan.recorder.start_overs, 0);
  ASSERT_EQ(scan.fake.files.AttemptsOn(kUsersPath), 1);  // the file was not opened again
  EXPECT_EQ(scan.fake.files.attempts.at(0).open_mode, platform::kReadDenyNone);
}

TEST(UserScanWhileTheHostWritesTest, AWriteLockThroughEveryRetryEndsTheRunAsABusyOpenDoes) {
  Scan held(Board("A", 3));
  held.fake.files.write_locked_looks[kUsersPath] = 11;
  held.Run();
  Scan busy(Board("A", 3));
  busy.fake.files.busy_attempts[kUsersPath] = 11;
  busy.Run();
  EXPECT_EQ(held.exit_code, 1);
  EXPECT_EQ(held.fake.console.output,
            "\nMaximum number of retries exceeded\n"
            "Please re-run VELMORAN when USERS.DAT is less busy\n"
            "  (held by another process: " +
                std::string(kUsersPath) + ")\n");
  EXPECT_EQ(held.fake.console.output, busy.fake.console.output);
  EXPECT_EQ(held.fake.clock.sleeps_ms, busy.fake.clock.sleeps_ms);
  EXPECT_TRUE(held.recorder.seen.empty());
}

TEST(UserScanWhileTheHostWritesTest, AFileChangedDuringTheScanIsReadAgainFromTheStart) {
  struct Case {
    std::size_t users;
    int rewritten_after;  // platform reads of the file
    std::size_t chunks;
  };
  const Case cases[] = {
      {40, 1, 2},    // after the SysOp, before the first chunk
      {300, 2, 10},  // after the first read of eight chunks, before the last two
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.users);
    const std::string new_board = Board("New", c.users);
    Scan scan(Board("Old", c.users));
    scan.fake.files.after_read[kUsersPath] = [&](int reads) {
      if (reads == c.rewritten_after) scan.fake.files.Rewrite(kUsersPath, new_board);
    };
    scan.Run();
    EXPECT_EQ(scan.exit_code, std::nullopt);
    const std::string dots(2 * c.chunks, '.');
    EXPECT_EQ(scan.fake.console.output,
              "Reading C:\\BBS\\DATA\\USERS.DAT\n" + dots + "\n" + kChangedLine + dots + "\n\n");
    EXPECT_EQ(scan.recorder.start_overs, 1);
    EXPECT_EQ(scan.fake.files.AttemptsOn(kUsersPath), 2);  // opened anew for the second reading
    // Only the new file's users are left, each once.
    ASSERT_EQ(scan.users(), c.users);
    EXPECT_EQ(scan.recorder.seen.front().name, "New Sysop");
    for (std::size_t i = 1; i <= c.users; ++i) {
      ASSERT_EQ(scan.recorder.seen[i].name, "New" + std::to_string(i - 1));
    }
  }
}

TEST(UserScanWhileTheHostWritesTest, AWriteLockAfterTheLastChunkMeansReadingAgain) {
  Scan scan(Board("A", 3));
  scan.fake.files.after_read[kUsersPath] = [&](int reads) {
    if (reads == 2) scan.fake.files.write_locked_looks[kUsersPath] = 1;  // the look at the end
  };
  scan.Run();
  EXPECT_EQ(scan.exit_code, std::nullopt);
  EXPECT_EQ(scan.fake.console.output,
            "Reading C:\\BBS\\DATA\\USERS.DAT\n..\n" + kChangedLine + "..\n\n");
  EXPECT_EQ(scan.recorder.start_overs, 1);
  EXPECT_EQ(scan.users(), 3U);
}

TEST(UserScanWhileTheHostWritesTest, AFileThatKeepsChangingIsReadFourTimesThenEndsTheRun) {
  Scan scan(Board("A", 3));
  int rewrites = 0;
  scan.fake.files.after_read[kUsersPath] = [&](int) {
    scan.fake.files.Rewrite(kUsersPath, Board("V" + std::to_string(++rewrites) + "-", 3));
  };
  scan.Run();
  EXPECT_EQ(scan.exit_code, 1);
  EXPECT_EQ(scan.fake.console.output, "Reading C:\\BBS\\DATA\\USERS.DAT\n..\n" + kChangedLine +
                                          "..\n" + kChangedLine + "..\n" + kChangedLine +
                                          "..\nUSERS.DAT kept changing while it was read\n"
                                          "Please re-run VELMORAN at a quieter hour\n"
                                          "  (changed during every reading: " +
                                          kUsersPath + ")\n");
  // The run's failure, as every stop: a journal files these lines as errors.
  EXPECT_EQ(scan.fake.console.Failure(), std::string("\nUSERS.DAT kept changing while it was read\n"
                                                     "Please re-run VELMORAN at a quieter hour\n"
                                                     "  (changed during every reading: ") +
                                             kUsersPath + ")\n");
  EXPECT_EQ(scan.recorder.start_overs, kMoreReadings);
  EXPECT_EQ(scan.fake.files.AttemptsOn(kUsersPath), 1 + kMoreReadings);
}

TEST(UserScanWhileTheHostWritesTest, ALookThatFailsEndsTheRunAsAReadError) {
  struct Case {
    int good_looks;
    std::string dots;  // shown before the message
  };
  const std::string reading = "Reading C:\\BBS\\DATA\\USERS.DAT\n";
  const Case cases[] = {
      {0, ""},                                      // the look after the open
      {1, reading + ".."},                          // the look after the last chunk
      {2, reading + "..\n" + kChangedLine},         // the look after the open of the second
      {3, reading + "..\n" + kChangedLine + ".."},  // the look after its last chunk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.good_looks);
    Scan scan(Board("A", 3));
    scan.fake.files.look_errors[kUsersPath] = support::SystemError(EIO, kUsersPath);
    scan.fake.files.good_looks[kUsersPath] = c.good_looks;
    scan.fake.files.after_read[kUsersPath] = [&](int reads) {
      if (reads == 1) scan.fake.files.Rewrite(kUsersPath, Board("B", 3));
    };
    scan.Run();
    EXPECT_EQ(scan.exit_code, 1);
    EXPECT_EQ(scan.fake.console.output, c.dots + "\nError reading " + std::string(kUsersPath) +
                                            "\n  (input/output error: " + std::string(kUsersPath) +
                                            ")\n\n");
  }
}

// --- a program that takes no lock rewrites the file --------------------------------------

const std::string kReading = "Reading C:\\BBS\\DATA\\USERS.DAT\n";
const std::string kWaitingLine = "Waiting for USERS.DAT to be written\n";

std::uint64_t SleptMs(const Scan& scan) {
  std::uint64_t total = 0;
  for (const std::uint32_t ms : scan.fake.clock.sleeps_ms) {
    EXPECT_LE(ms, kRestStepMs);
    total += ms;
  }
  return total;
}

bool SawOnly(const Scan& scan, std::string_view prefix, std::size_t users) {
  const std::vector<std::string> names = Names(scan);
  if (names.size() != users + 1 || names[0] != std::string(prefix) + " Sysop") return false;
  for (std::size_t i = 0; i < users; ++i) {
    if (names[i + 1] != std::string(prefix) + std::to_string(i)) return false;
  }
  return true;
}

// A COPY over USERS.DAT under an emulator that locks nothing: at every step (each sleep of the
// scan) it writes the next piece of `target`, except while it stands still between two pieces.
// `still_at` are the steps, counted from 1, at which it writes nothing.
class UnlockedCopy {
 public:
  UnlockedCopy(support::FakeFileSystem& files, std::string target, std::size_t piece_bytes,
               std::vector<int> still_at)
      : files_(files),
        target_(std::move(target)),
        piece_bytes_(piece_bytes),
        still_at_(std::move(still_at)) {}

  // Truncates the file and writes the first piece, as the copy's first write does.
  void Start() {
    written_ = 0;
    WriteNext();
  }
  void Step() {
    ++steps_;
    if (std::find(still_at_.begin(), still_at_.end(), steps_) != still_at_.end()) return;
    if (written_ < target_.size()) WriteNext();
  }

 private:
  void WriteNext() {
    written_ = std::min(written_ + piece_bytes_, target_.size());
    files_.Rewrite(kUsersPath, target_.substr(0, written_));
  }

  support::FakeFileSystem& files_;
  std::string target_;
  std::size_t piece_bytes_;
  std::vector<int> still_at_;
  std::size_t written_ = 0;
  int steps_ = 0;
};

TEST(UserScanWhileUnlockedWritesTest, AHalfWrittenFileThatStandsStillIsNotRankedButWaitedFor) {
  // The copy has written half of the new file and stands still for two steps (less than the
  // moment) when the run looks: read at once, it would rank half a board.
  constexpr std::size_t kUsers = 79;
  Scan scan(Board("Old", kUsers));
  UnlockedCopy copy(scan.fake.files, Board("New", kUsers), 40 * kRecord, {1, 2});
  copy.Start();
  scan.fake.clock.after_sleep = [&] { copy.Step(); };
  scan.Run();
  EXPECT_EQ(scan.exit_code, std::nullopt);
  EXPECT_EQ(scan.fake.console.output, kReading + kWaitingLine + "......\n\n");
  EXPECT_TRUE(SawOnly(scan, "New", kUsers)) << testing::PrintToString(Names(scan));
  EXPECT_EQ(scan.recorder.start_overs, 0);
  EXPECT_LE(SleptMs(scan), 1000U);
}

TEST(UserScanWhileUnlockedWritesTest, AFileTruncatedDuringTheScanIsReadOnceItIsWholeAgain) {
  // The copy truncates the file after the SysOp's record was read, then writes the new file,
  // standing still for half a second when it is half-written: still, but smaller than the run
  // saw it, so still being written.
  constexpr std::size_t kUsers = 79;
  Scan scan(Board("Old", kUsers));
  UnlockedCopy copy(scan.fake.files, Board("New", kUsers), 40 * kRecord, {1, 2, 3, 4, 5});
  scan.fake.files.after_read[kUsersPath] = [&](int reads) {
    if (reads == 1) copy.Start();
  };
  scan.fake.clock.after_sleep = [&] { copy.Step(); };
  scan.Run();
  EXPECT_EQ(scan.exit_code, std::nullopt);
  // The first reading ended at the truncation, in its second chunk.
  EXPECT_EQ(scan.fake.console.output,
            kReading + "....\n" + kChangedLine + kWaitingLine + "......\n\n");
  EXPECT_TRUE(SawOnly(scan, "New", kUsers)) << testing::PrintToString(Names(scan));
  EXPECT_GE(SleptMs(scan), 500U + kRestMs);
}

TEST(UserScanWhileUnlockedWritesTest, AFileInMidTruncationIsWatchedThoughItsChangeTimeIsOld) {
  // The copy has just truncated the file: the size is 0, the blocks are still being freed and
  // the change time is still the old file's, an hour ago. A moment later the copy writes.
  constexpr std::size_t kUsers = 100;
  Scan scan(Board("Old", kUsers));
  scan.fake.files.files[kUsersPath].clear();
  scan.fake.files.allocated_bytes[kUsersPath] = kRecord * (kUsers + 1);
  UnlockedCopy copy(scan.fake.files, Board("New", kUsers), 101 * kRecord, {});
  scan.fake.clock.after_sleep = [&] {
    scan.fake.files.allocated_bytes.clear();
    copy.Step();
  };
  scan.Run();
  EXPECT_EQ(scan.exit_code, std::nullopt);
  EXPECT_EQ(scan.fake.console.output, kReading + kWaitingLine + "........\n\n");
  EXPECT_TRUE(SawOnly(scan, "New", kUsers)) << testing::PrintToString(Names(scan));
}

TEST(UserScanWhileUnlockedWritesTest, AFileJustWrittenIsReadOnceItsSizeStoodStillForTheMoment) {
  struct Case {
    const char* name;
    std::optional<std::uint64_t> changed_ms_ago;  // nullopt: never, as far as the run sees
    std::size_t size;
    std::vector<std::uint32_t> sleeps_ms;
    bool says_waiting;
  };
  const std::size_t whole = MakeUsersFile({{.name = "S"}, {.name = "U"}}).size();
  const Case cases[] = {
      {"at rest", std::nullopt, whole, {}, false},
      {"changed a moment ago", kRestMs, whole, {}, false},
      {"changed just under a moment ago", kRestMs - 1, whole, {1}, false},
      {"changed 120 ms ago", 120, whole, {100, 30}, false},
      {"changed just now", 0, whole, {100, 100, 50}, false},
      // A piece of a record counts as at rest only when nothing has changed for the moment.
      {"a piece, at rest", kRestMs, whole + 500, {}, false},
      {"a piece, changed just now", 0, whole + 500, {100, 100, 100}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scan scan(MakeUsersFile({{.name = "S"}, {.name = "U"}}) + std::string(c.size - whole, 'x'));
    scan.fake.clock.elapsed_ms = 10'000;
    if (c.changed_ms_ago) scan.fake.files.changed_at_ms[kUsersPath] = 10'000 - *c.changed_ms_ago;
    scan.Run();
    EXPECT_EQ(scan.exit_code, std::nullopt);
    EXPECT_EQ(scan.fake.console.output, kReading + (c.says_waiting ? kWaitingLine : "") + "..\n\n");
    EXPECT_EQ(scan.fake.clock.sleeps_ms, c.sleeps_ms);
    EXPECT_EQ(scan.users(), 1U);
  }
}

TEST(UserScanWhileUnlockedWritesTest, ABusyBoardRewritingRecordsInPlaceNeitherWaitsNorFails) {
  // A multi-node host rewrites a user's record in place every second, once just before the run
  // and once during its first reading: that reading is read again at once, and nobody waits but
  // for the moment after the write just before the run.
  constexpr std::size_t kUsers = 40;
  Scan scan(Board("A", kUsers));
  int writes = 0;
  auto write_a_record = [&] {
    std::string content = scan.fake.files.files[kUsersPath];
    const std::size_t record = 1 + static_cast<std::size_t>(writes++) % kUsers;
    content.replace(
        record * kRecord, kRecord,
        MakeUserRecord({.name = "A" + std::to_string(record - 1), .ranked_count = 1000 + writes}));
    scan.fake.files.Rewrite(kUsersPath, content);
  };
  write_a_record();
  scan.fake.clock.after_sleep = [&] {
    if (scan.fake.clock.elapsed_ms % 1000 == 0) write_a_record();
  };
  scan.fake.files.after_read[kUsersPath] = [&](int reads) {
    if (reads == 1) write_a_record();
  };
  scan.Run();
  EXPECT_EQ(scan.exit_code, std::nullopt);
  EXPECT_EQ(scan.fake.console.output, kReading + "....\n" + kChangedLine + "....\n\n");
  EXPECT_EQ(scan.users(), kUsers);
  EXPECT_LE(SleptMs(scan), kRestMs);
}

// What a run that stops because the file kept changing shows after its dots and other lines.
std::string KeptChanging(const std::string& cause) {
  return "\nUSERS.DAT kept changing while it was read\n"
         "Please re-run VELMORAN at a quieter hour\n  (" +
         cause + ": " + kUsersPath + ")\n";
}

TEST(UserScanWhileUnlockedWritesTest, AFileThatNeverComesToRestEndsTheRunAfterSixtySecondsInAll) {
  struct Case {
    const char* name;
    std::function<void(Scan&)> set_up;
    std::string before;  // the console before the stop
  };
  constexpr std::size_t kUsers = 40;
  const std::string board = Board("A", kUsers);
  const Case cases[] = {
      {"it grows at every step",
       [&](Scan& scan) {
         scan.fake.files.Rewrite(kUsersPath, board);
         scan.fake.clock.after_sleep = [&scan] {
           scan.fake.files.Rewrite(kUsersPath,
                                   scan.fake.files.files[kUsersPath] + MakeUserRecord({}));
         };
       },
       kReading + kWaitingLine},
      {"it stays smaller than the run first saw it",
       [&](Scan& scan) {
         scan.fake.files.after_read[kUsersPath] = [&scan, &board](int reads) {
           if (reads == 1) scan.fake.files.Rewrite(kUsersPath, board.substr(0, 8 * kRecord));
         };
       },
       kReading + "..\n" + kChangedLine + kWaitingLine},
      {"40 s before the first reading, the rest after a truncation during it",
       [&](Scan& scan) {
         scan.fake.files.Rewrite(kUsersPath, board);
         scan.fake.clock.after_sleep = [&scan, &board] {
           if (scan.fake.clock.elapsed_ms < 40'000) {
             scan.fake.files.Rewrite(kUsersPath, board.substr(0, kRecord));
           } else if (scan.fake.clock.elapsed_ms == 40'000) {
             scan.fake.files.Rewrite(kUsersPath, board);
           }
         };
         scan.fake.files.after_read[kUsersPath] = [&scan, &board](int reads) {
           if (reads == 1) scan.fake.files.Rewrite(kUsersPath, board.substr(0, 2 * kRecord));
         };
       },
       kReading + kWaitingLine + "..\n" + kChangedLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scan scan(board);
    c.set_up(scan);
    scan.Run();
    EXPECT_EQ(scan.exit_code, 1);
    EXPECT_EQ(scan.fake.console.output, c.before + KeptChanging("still being written after 60 s"));
    EXPECT_EQ(SleptMs(scan), kRestLimitMs);
  }
}

TEST(UserScanWhileUnlockedWritesTest, AFileRewrittenDuringEveryReadingEndsTheRun) {
  struct Case {
    const char* name;
    // The file after the nth read of a reading, or nullopt when that read changes nothing.
    std::function<std::optional<std::string>(const std::string& content, int nth)> rewrite;
  };
  const Case cases[] = {
      {"one record longer each time",
       [](const std::string& content, int nth) -> std::optional<std::string> {
         if (nth != 1) return std::nullopt;
         return content + MakeUserRecord({});
       }},
      // The look after the reading sees the same file of the same size, but the reading met
      // its end early.
      {"truncated under the reading and written anew to the same size",
       [](const std::string& content, int nth) -> std::optional<std::string> {
         if (nth == 1) return content.substr(0, kRecord);
         if (nth == 2) return Board("B", 3);
         return std::nullopt;
       }},
      // The look after the reading sees the same file of the same size with a new change time.
      {"a record rewritten in place",
       [](const std::string& content, int nth) -> std::optional<std::string> {
         if (nth != 1) return std::nullopt;
         std::string rewritten = content;
         rewritten.replace(kRecord, kRecord, MakeUserRecord({.name = "A0", .ranked_count = 7}));
         return rewritten;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scan scan(Board("A", 3));
    int opens = 0;
    int reads_before_open = 0;
    scan.fake.files.after_read[kUsersPath] = [&](int reads) {
      if (scan.fake.files.AttemptsOn(kUsersPath) != opens) {
        opens = scan.fake.files.AttemptsOn(kUsersPath);
        reads_before_open = reads - 1;
      }
      if (auto content = c.rewrite(scan.fake.files.files[kUsersPath], reads - reads_before_open)) {
        scan.fake.files.Rewrite(kUsersPath, std::move(*content));
      }
    };
    scan.Run();
    EXPECT_EQ(scan.exit_code, 1);
    EXPECT_EQ(scan.fake.console.output, kReading + "..\n" + kChangedLine + "..\n" + kChangedLine +
                                            "..\n" + kChangedLine + "..\n" +
                                            KeptChanging("changed during every reading").substr(1));
    EXPECT_EQ(scan.fake.files.AttemptsOn(kUsersPath), 1 + kMoreReadings);
    EXPECT_LT(SleptMs(scan), kRestLimitMs);
  }
}

}  // namespace
}  // namespace input
