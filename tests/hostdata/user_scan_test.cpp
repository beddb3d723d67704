/*
 * Runs the scan of the user file against a fake platform and checks the totals, the two ranking
 * tables, the console output and the exit code. Each test builds a file image from user records,
 * the SysOp's first, and hands it to a Scan, which owns everything the scan reads or fills.
 * Exclusions and simulated file errors have to be set before Run, and results are read after it.
 * The all-time table ranks by ranked_count, the period table by ranked_count less its value at the
 * last reset.
 */
#include "hostdata/user_scan.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "dosenv/dos.h"
#include "support/fake_platform.h"
#include "support/host_files.h"
#include "support/run_step.h"

namespace hostdata {
namespace {

using testing_support::MakeUserRecord;
using testing_support::MakeUsersFile;
using testing_support::UserSpec;

// The directory ends in a backslash, and the scan puts the file name straight after it to form
// kUsersPath. The lower-case letters matter: the progress line shows the path in capitals, while a
// read error shows it as given.
constexpr const char* kDirectory = "c:\\bbs\\data\\";
constexpr const char* kUsersPath = "c:\\bbs\\data\\USERS.DAT";

struct Scan {
  testing_support::FakePlatform fake;
  ranking::ExclusionList exclusions;
  Totals totals;
  ranking::RankTable all_time;
  ranking::RankTable period;
  // Stays empty when the scan returns normally and holds the code when it ends the run.
  std::optional<int> exit_code;

  explicit Scan(std::string users_file) { fake.files.files[kUsersPath] = std::move(users_file); }

  // Returns the Scan itself so that a test can run it and ask for names in one expression.
  Scan& Run(SysOpMode mode = SysOpMode::None) {
    dosenv::Dos dos{fake.services};
    exit_code = testing_support::ExitCodeOf(
        [&] { ScanUserFile(dos, kDirectory, mode, exclusions, totals, all_time, period); });
    return *this;
  }
  std::vector<std::string> AllTimeNames() const { return Names(all_time); }
  std::vector<std::string> PeriodNames() const { return Names(period); }

  static std::vector<std::string> Names(const ranking::RankTable& table) {
    std::vector<std::string> names;
    for (const auto& entry : table) {
      // A value of 0 marks a place in the table that nobody has taken, so such entries are left
      // out of the names.
      if (entry.value != 0) names.push_back(entry.name.str());
    }
    return names;
  }
};

// Expected output of a scan that succeeds, with one pair of dots for each chunk: Output(3) has six
// dots.
std::string Output(int chunks) {
  std::string marks;
  for (int i = 0; i < chunks; ++i) marks += "..";
  return "Reading C:\\BBS\\DATA\\USERS.DAT\n" + marks + "\n\n";
}

UserSpec Ranked(std::string name, std::int32_t count, std::int32_t at_reset = 0) {
  return {.name = std::move(name), .ranked_count = count, .ranked_count_at_reset = at_reset};
}

// Ann's ten counters all differ, so a total added from the wrong field would show. All-time puts
// Ann first with 70 against 50, but the period turns the order round: Bob has 50 - 20 = 30 and Ann
// 70 - 60 = 10.
TEST(UserScanTest, SumsAllTenCountersOverEveryRecordAndRanksBoth) {
  const UserSpec sysop{.name = "Sysop"};
  const UserSpec ann{.name = "Ann Lee", .counter_a = 1, .counter_a_at_reset = 2, .counter_b = 3,
                     .counter_b_at_reset = 4, .counter_c = 5, .counter_c_at_reset = 6,
                     .ranked_count = 70, .ranked_count_at_reset = 60, .online_minutes = 9,
                     .online_minutes_at_reset = 10};
  const UserSpec bob{.name = "Bob King", .counter_a = 100, .ranked_count = 50,
                     .ranked_count_at_reset = 20, .online_minutes = 1000};
  Scan scan(MakeUsersFile({sysop, ann, bob}));
  scan.Run();
  EXPECT_EQ(scan.exit_code, std::nullopt);
  EXPECT_EQ(scan.fake.console.output, Output(1));
  EXPECT_EQ(scan.totals.counter_a, 101);
  EXPECT_EQ(scan.totals.counter_a_at_reset, 2);
  EXPECT_EQ(scan.totals.counter_b, 3);
  EXPECT_EQ(scan.totals.counter_b_at_reset, 4);
  EXPECT_EQ(scan.totals.counter_c, 5);
  EXPECT_EQ(scan.totals.counter_c_at_reset, 6);
  EXPECT_EQ(scan.totals.ranked_count, 120);
  EXPECT_EQ(scan.totals.ranked_count_at_reset, 80);
  EXPECT_EQ(scan.totals.online_minutes, 1009);
  EXPECT_EQ(scan.totals.online_minutes_at_reset, 10);
  EXPECT_EQ(scan.AllTimeNames(), (std::vector<std::string>{"Ann Lee", "Bob King"}));
  EXPECT_EQ(scan.PeriodNames(), (std::vector<std::string>{"Bob King", "Ann Lee"}));
  EXPECT_EQ(scan.period[0].value, 30);
  EXPECT_EQ(scan.fake.files.attempts.at(0).open_mode, platform::kOpenReadDenyNone);
}

// The first record is the SysOp's whatever its name. TotalsOnly adds its 500 to Ann's 5 but keeps
// it out of the tables; Include also ranks it, with " (SysOp)" after the name.
TEST(UserScanTest, TheSysOpOptionDecidesWhatTheSysOpsRecordCounts) {
  struct Case {
    SysOpMode mode;
    std::int32_t totals_ranked;
    std::vector<std::string> all_time;
  };
  const Case cases[] = {
      {SysOpMode::None, 5, {"Ann Lee"}},
      {SysOpMode::TotalsOnly, 505, {"Ann Lee"}},
      {SysOpMode::Include, 505, {"Big Boss (SysOp)", "Ann Lee"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Scan scan(MakeUsersFile({Ranked("Big Boss", 500, 100), Ranked("Ann Lee", 5)}));
    scan.Run(c.mode);
    EXPECT_EQ(scan.totals.ranked_count, c.totals_ranked);
    EXPECT_EQ(scan.AllTimeNames(), c.all_time);
  }
}

TEST(UserScanTest, TheSysOpsCandidateNameIsCutTo30AndSkipsTheUserTests) {
  // 25 characters plus " (SysOp)" keeps " (Sys"; an "@" name and NotRanked do not apply to it.
  UserSpec sysop = Ranked("ABCDEFGHIJKLMNOPQRSTUVWXY", 10, 4);
  // On an ordinary user this mark would keep the name out of both tables.
  sysop.not_ranked = 1;
  Scan scan(MakeUserRecord(sysop));
  scan.Run(SysOpMode::Include);
  EXPECT_EQ(scan.AllTimeNames(), std::vector<std::string>{"ABCDEFGHIJKLMNOPQRSTUVWXY (Sys"});
  EXPECT_EQ(scan.period[0].value, 6);
  // A user called "@" is not ranked, as the next test shows, but as the first record the name gets
  // in.
  Scan at_name(MakeUserRecord(Ranked("@", 10)));
  EXPECT_EQ(at_name.Run(SysOpMode::Include).AllTimeNames(),
            std::vector<std::string>{"@ (SysOp)"});
}

// A name is left out when "@" is fourth from the end, as in "ABCD@XYZ" and "A@CDE", or when it
// comes first in a name of fewer than four characters, as in "@" and "@BC". "AB@DE" has only two
// characters after the sign and is ranked, and so is an empty name.
TEST(UserScanTest, NamesMarkedWithAtAndNotRankedUsersAreTotalledButNotRanked) {
  const std::pair<const char*, bool> cases[] = {
      {"ABCD@XYZ", false}, {"@", false},  {"@BC", false}, {"AB@", true},
      {"ABC@", true},      {"", true},    {"A@CDE", false}, {"AB@DE", true}, {"x@yz", true},
  };
  for (const auto& [name, ranked] : cases) {
    SCOPED_TRACE(name);
    // The blank first record takes the SysOp's place, so the name under test is treated as an
    // ordinary user.
    Scan scan(MakeUsersFile({{}, Ranked(name, 7)}));
    scan.Run();
    EXPECT_EQ(scan.totals.ranked_count, 7);
    EXPECT_EQ(scan.all_time[0].value, ranked ? 7 : 0);
  }
  UserSpec not_ranked = Ranked("Ann Lee", 7);
  // With 0x80 the lowest bit is clear, so a check of that bit alone would wrongly rank this user.
  not_ranked.not_ranked = 0x80;
  Scan scan(MakeUsersFile({{}, not_ranked}));
  scan.Run();
  EXPECT_EQ(scan.totals.ranked_count, 7);
  EXPECT_EQ(scan.all_time[0].value, 0);
}

TEST(UserScanTest, ChunksOf31RecordsEachMarkedAndTrailingPiecesIgnored) {
  struct Case {
    const char* what;
    std::size_t users_after_sysop;
    std::size_t trailing_bytes;
    int chunks;
  };
  // The SysOp's record does not count towards the 31: with 31 users the file has 32 records and
  // still gives one mark, and user 32 starts the second chunk. Seventy users make 31 + 31 + 8, so
  // three. Even an empty file gets one mark.
  const Case cases[] = {
      {"empty file", 0, 0, 1},
      {"only a partial SysOp record", 0, 0, 1},
      {"only the SysOp", 0, 0, 1},
      {"exactly one full chunk", 31, 0, 1},
      {"one record into the second chunk", 32, 0, 2},
      {"a 500-byte trailing piece", 31, 500, 2},
      {"a piece one byte short of a record", 2, 1023, 1},
      {"three chunks", 70, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file;
    // The row's text selects how the file is built, so rewording it here or in the table means
    // changing both.
    if (std::string_view(c.what) == "only a partial SysOp record") {
      file = MakeUserRecord(Ranked("Sysop", 9)).substr(0, 300);
    } else if (std::string_view(c.what) != "empty file") {
      file = MakeUserRecord(Ranked("Sysop", 9));
    }
    for (std::size_t i = 0; i < c.users_after_sysop; ++i) {
      file += MakeUserRecord(Ranked("U" + std::to_string(i), 1));
    }
    // Were the cut-off record counted, its 1000 would stand out in the total. A length of 0 adds
    // nothing.
    file += MakeUserRecord(Ranked("Tail", 1000)).substr(0, c.trailing_bytes);
    Scan scan(file);
    scan.Run(SysOpMode::TotalsOnly);
    EXPECT_EQ(scan.fake.console.output, Output(c.chunks));
    // The first 300 bytes of the SysOp's record are enough to give its count, so the partial
    // record is expected to add 9 too. Only the empty file falls below that size.
    const std::int32_t sysop = file.size() >= 300 ? 9 : 0;
    EXPECT_EQ(scan.totals.ranked_count, sysop + static_cast<std::int32_t>(c.users_after_sysop));
  }
}

TEST(UserScanTest, TotalsAndDifferencesWrapAroundAt32Bits) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // kMax - kMin is 2^32 - 1, which wraps to -1, and two kMax added together give 2^32 - 2, which
  // wraps to -2. The two records have the same name and value, yet each takes a place of its own.
  UserSpec big = Ranked("Big One", kMax, kMin);  // the difference wraps to -1
  big.online_minutes = kMax;
  Scan scan(MakeUsersFile({{}, big, big, Ranked("Small", 5, 9)}));
  scan.Run();
  EXPECT_EQ(scan.totals.ranked_count, -2 + 5);
  EXPECT_EQ(scan.totals.online_minutes, -2);
  EXPECT_EQ(scan.AllTimeNames(), (std::vector<std::string>{"Big One", "Big One", "Small"}));
  EXPECT_EQ(scan.PeriodNames(), std::vector<std::string>{});  // -1 and -4 never enter
}

// Exclusion ignores letter case and affects only the tables: John Smith's 9 still goes into the
// total, 3 + 9 = 12.
TEST(UserScanTest, NamesAreCutTo30ForTheTablesAndExclusionsApply) {
  Scan scan(MakeUsersFile({{}, Ranked(std::string(255, 'N'), 3), Ranked("John Smith", 9)}));
  scan.exclusions.Add("john smith");
  scan.Run();
  EXPECT_EQ(scan.AllTimeNames(), std::vector<std::string>{std::string(30, 'N')});
  EXPECT_EQ(scan.totals.ranked_count, 12);
}

TEST(UserScanTest, ABusyOrMissingUserFileEndsTheRun) {
  Scan scan("");
  scan.fake.files.busy_attempts[kUsersPath] = 11;
  scan.Run();
  EXPECT_EQ(scan.exit_code, 1);
  // There is no "Reading" line here, because the file never opened.
  EXPECT_EQ(scan.fake.console.output,
            "\nMaximum number of retries exceeded\n"
            "Please re-run VELMORAN when USERS.DAT is less busy\n");
  EXPECT_EQ(scan.fake.files.AttemptsOn(kUsersPath), 11);
}

// The 41 records span two chunks. Each read that succeeds before the error accounts for one pair
// of dots, so 0, 1 and 2 good reads give none, two and four dots, and the message starts on a new
// line after them.
TEST(UserScanTest, AReadErrorEndsTheRunInsteadOfRepeating) {
  for (int good_reads : {0, 1, 2}) {
    SCOPED_TRACE(good_reads);
    std::string file = MakeUserRecord({});
    for (int i = 0; i < 40; ++i) file += MakeUserRecord(Ranked("U", 1));
    Scan scan(file);
    scan.fake.files.read_errors_after[kUsersPath] = good_reads;
    scan.Run();
    EXPECT_EQ(scan.exit_code, 1);
    const std::string marks = good_reads == 0 ? "" : std::string(2 * static_cast<std::size_t>(good_reads), '.');
    EXPECT_EQ(scan.fake.console.output,
              "Reading C:\\BBS\\DATA\\USERS.DAT\n" + marks + "\nError reading " +
                  std::string(kUsersPath) + "\n\n");
  }
}

}  // namespace
}  // namespace hostdata
