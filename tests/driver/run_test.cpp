// SPDX-License-Identifier: MIT
#include "driver/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/console_texts.h"
#include "support/fake_platform.h"
#include "support/golden.h"
#include "support/host_files.h"

namespace driver {
namespace {

using support::FakePlatform;

// Drives driver::Run against a FakePlatform, whose files, console, clock, memory sizes and
// interrupt answers are plain data, and checks the exit code, the console text and which files
// were tried. The tests set up the fake before the call, because Run works through to its end in
// one go. Between them they pin the order of the stops: stack limit, environment, parameters, host
// version, the scan of USERS.DAT and the bulletins. The console also records where failure text
// begins, so a note on a run that goes on can be told from a message that ends it.
const auto& kUsage = support::kExpectedUsage;

CommandLine Parameters(std::vector<std::string> parameters) {
  return CommandLine{std::move(parameters)};
}

TEST(RunTest, FewerThanThreeParametersGiveTheUsageTextAndExitCode2) {
  for (std::size_t count = 0; count < 3; ++count) {
    SCOPED_TRACE(count);
    FakePlatform fake;
    std::vector<std::string> parameters(count, "X");
    EXPECT_EQ(driver::Run(Parameters(parameters), fake.services), 2);
    EXPECT_EQ(fake.console.output, kUsage);
    // Failure() equals the whole output here: usage text shown for missing parameters is a failure
    // from its first byte, unlike the usage text that --help asks for.
    EXPECT_EQ(fake.console.Failure(), kUsage);
    EXPECT_TRUE(fake.files.attempts.empty());  // no file opened, no screen cleared
  }
}

TEST(RunTest, HelpAndVersionOnlyAsTheOneParameter) {
  struct Case {
    std::vector<std::string> parameters;
    int exit_code;
    std::string output;  // a snapshot's name when it ends in .txt
  } const cases[] = {
      {{"--help"}, 0, "velmoran_help.txt"},
      {{"--version"}, 0, "velmoran " VELMORAN_VERSION "\n" + std::string(kBanner) + "\n"},
      // Anything else is the command line it always was.
      {{"--help", "B"}, 2, kUsage},
      {{"--version", "--help"}, 2, kUsage},
      {{"-h"}, 2, kUsage},
      {{"--HELP"}, 2, kUsage},
      {{"--version", "B", "/S"},
       1,
       "\nKESTRA-Configuration file --version not found!\n  (no such file: --version)\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters.front());
    FakePlatform fake;
    EXPECT_EQ(driver::Run(Parameters(c.parameters), fake.services), c.exit_code);
    // The expected text picks the comparison: "velmoran_help.txt" names a snapshot, while any
    // other value must equal the output exactly.
    if (c.output.ends_with(".txt")) {
      EXPECT_TRUE(support::MatchesSnapshot(c.output, fake.console.output));
      // rfind with position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(fake.console.output.rfind(kUsage, 0), 0U) << "the help starts with the usage";
    } else {
      EXPECT_EQ(fake.console.output, c.output);
    }
    // Asked for, the usage text is an answer, not a failure.
    EXPECT_EQ(fake.console.Failure(), c.exit_code == 0 ? "" : fake.console.output);
    // The case with exit code 1 has three parameters, so "--version" is taken as the name of the
    // configuration file and looked for. The others must end without trying a file.
    if (c.exit_code != 1) {
      EXPECT_TRUE(fake.files.attempts.empty());
    }
  }
}

// A forget whose day is none stops before any file is opened.
TEST(RunTest, AForgetOfNoDayReadsNothing) {
  FakePlatform fake;
  EXPECT_EQ(driver::Run(Parameters({"--forget-history-after=2026-12-32"}), fake.services), 1);
  EXPECT_EQ(fake.console.output,
            "\n--forget-history-after needs a day as YYYY-MM-DD, not \"2026-12-32\"\n\n");
  EXPECT_EQ(fake.console.Failure(), fake.console.output);
  EXPECT_TRUE(fake.files.attempts.empty());
}

TEST(RunTest, AnUnsuitableEnvironmentStopsBeforeAnythingElse) {
  FakePlatform fake;
  fake.interrupts.answers[{platform::kIntMultiplex, 0x1000}] = {.ax = 0x1000};  // no SHARE
  // With no parameters the run would otherwise end with the usage text and code 2, so 99 shows
  // that the environment is checked before the parameters are counted.
  EXPECT_EQ(driver::Run(Parameters({}), fake.services), 99);
  EXPECT_EQ(fake.console.output, "This program requires SHARE.EXE to be installed.\n");
  EXPECT_EQ(fake.console.failure_from, 0U);
}

TEST(RunTest, TheHeapGuardStopsBeforeTheConfigurationIsRead) {
  FakePlatform fake;
  fake.memory.largest_free_block_bytes = 19933;
  EXPECT_EQ(driver::Run(Parameters({"K.CFG", "B", "/S"}), fake.services), 203);
  // Only the start of the message is compared; what follows "at " is left open.
  EXPECT_EQ(fake.console.output.rfind("\n\nOut of memory @VELMORAN.Cfg\nRuntime error 203 at ", 0),
            0U);
  EXPECT_EQ(fake.files.AttemptsOn("K.CFG"), 0);
}

TEST(RunTest, AStackLimitTooSmallForTheRunEndsItBeforeItsFirstStep) {
  // The rows sit on both sides of the limit: 65535 bytes still ends the run with 203, while 65536
  // lets it go on.
  struct Case {
    std::int64_t stack_limit_bytes;
    int exit_code;
  } const cases[] = {
      {std::int64_t{16} * 1024, 203},
      {std::int64_t{64} * 1024 - 1, 203},
      {std::int64_t{64} * 1024, 1},  // enough: the run goes on, to the missing configuration file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stack_limit_bytes);
    FakePlatform fake;
    fake.memory.stack_limit_bytes = c.stack_limit_bytes;
    EXPECT_EQ(driver::Run(Parameters({"K.CFG", "B", "/S"}), fake.services), c.exit_code);
    if (c.exit_code == 203) {
      EXPECT_EQ(fake.console.output, "\nNot enough memory to run VELMORAN\n\n");
      EXPECT_TRUE(fake.files.attempts.empty());
      // No interrupt was called either, so the stack check comes even before the question about
      // SHARE.
      EXPECT_TRUE(fake.interrupts.calls.empty());
    } else {
      // A missing configuration file is tried 11 times before the run gives up with code 1.
      EXPECT_EQ(fake.files.AttemptsOn("K.CFG"), 11);
    }
  }
  // Asking for the help or the version needs no more stack than starting at all.
  FakePlatform fake;
  // The same 16 KiB that ended a full run with 203 above.
  fake.memory.stack_limit_bytes = std::int64_t{16} * 1024;
  EXPECT_EQ(driver::Run(Parameters({"--version"}), fake.services), 0);
}

TEST(RunTest, AnOlderHostEndsTheRunBeforeItsFilesAreRead) {
  FakePlatform fake;
  // Host version 8 is below the 10 that the message asks for; the whole-run tests below use 10.
  fake.files.files["K.CFG"] = support::MakeHostConfig(8, "D\\");
  EXPECT_EQ(driver::Run(Parameters({"K.CFG", "B", "/S"}), fake.services), 1);
  EXPECT_EQ(fake.console.output, "\nDravento v2.01 needs KESTRA v10.0 or better!\n\n");
  EXPECT_EQ(fake.console.failure_from, 0U);
  // STATFILE would be looked for in the configured data directory, so zero attempts show that the
  // version check comes first.
  EXPECT_EQ(fake.files.AttemptsOn("D\\STATFILE"), 0);
}

TEST(RunTest, AWholeRunClearsTheScreenBeforeTheBannerAndWritesEveryBulletin) {
  FakePlatform fake;
  // D\STATFILE is left out of the fake on purpose, which brings up the reset-date note checked
  // below.
  fake.files.files["K.CFG"] = support::MakeHostConfig(10, "D\\");
  fake.files.files["D\\USERS.DAT"] =
      support::MakeUsersFile({{.name = "Sysop"}, {.name = "Ann Lee", .ranked_count = 5}});
  fake.files.files["velmoran.e"] = "Title\r\n";
  fake.clock.today = {.year = 2026, .month = 12, .day = 21};
  EXPECT_EQ(driver::Run(Parameters({"K.CFG", "out\\bull", "/s"}), fake.services), 0);
  const std::string screen = fake.console.output;
  // The reset-date fallback stands before the clear, and the banner right after it.
  const std::size_t clear = screen.find("[clear]");
  ASSERT_NE(clear, std::string::npos);
  EXPECT_NE(screen.substr(0, clear).find("File: D\\STATFILE not found!"), std::string::npos);
  // Compares everything from the clear to the end, so an extra or reordered line fails too. The
  // console shows the bulletin names in capitals, while the files checked below keep the base name
  // as typed, "out\bull".
  EXPECT_EQ(screen.substr(clear), std::string("[clear]") + kBanner +
                                      "\n\nReading D\\USERS.DAT\n..\n\n"
                                      "Making ASCII-bulletin : OUT\\BULL.E\n"
                                      "Making ANSI -bulletin : OUT\\BULL.GRE\n");
  // Indexing a name that was never written gives an empty string, so a missing bulletin shows up
  // as size 0 and not as an exception.
  EXPECT_EQ(fake.files.files["out\\bull.E"].size(), 1604U);
  EXPECT_EQ(fake.files.files["out\\bull.GRE"].size(), 2195U);
  EXPECT_NE(fake.files.files["out\\bull.E"].find("Title"), std::string::npos);
  // The note on the missing STATFILE is no failure: the run goes on.
  EXPECT_EQ(fake.console.failure_from, std::string::npos);
}

// The bulletins are put in place together once all are made. A stop while they are made puts
// in place first those announced before it, and its message is as it was when each bulletin
// went in place at once; a bulletin that cannot be put in place can only be found once all are
// announced, and is reported then, the bulletins after it left as they were.
TEST(RunTest, EveryBulletinAnnouncedBeforeAStopIsInPlaceWhenItIsReported) {
  struct Case {
    const char* name;
    void (*fault)(support::FakeFileSystem&);
    std::string screen_end;
    std::vector<std::string> in_place;
  } const cases[] = {
      {"the second language file cannot be read",
       [](support::FakeFileSystem& files) { files.read_errors_after["velmoran.n"] = 0; },
       "Making ANSI -bulletin : B.GRE\n\nError reading file: VELMORAN.N\n",
       {"b.E", "b.GRE"}},
      {"the third bulletin is held",
       [](support::FakeFileSystem& files) { files.busy_attempts["b.N"] = 11; },
       "Making ANSI -bulletin : B.GRE\n\nCannot create ASCII-bulletin: b.N\n",
       {"b.E", "b.GRE"}},
      {"the second bulletin cannot be renamed",
       [](support::FakeFileSystem& files) { files.replace_fails.insert("b.GRE"); },
       "Making ANSI -bulletin : B.GRN\n\nCannot write ANSI-bulletin: b.GRE\n",
       {"b.E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.files.files["K.CFG"] = support::MakeHostConfig(10, "D\\");
    fake.files.files["D\\USERS.DAT"] =
        support::MakeUsersFile({{.name = "Sysop"}, {.name = "Ann Lee", .ranked_count = 5}});
    fake.files.files["velmoran.e"] = "Title\r\n";
    fake.files.files["velmoran.n"] = "Tittel\r\n";
    const std::vector<std::string> bulletins = {"b.E", "b.GRE", "b.N", "b.GRN"};
    for (const std::string& name : bulletins) fake.files.files[name] = "yesterday's";
    c.fault(fake.files);
    EXPECT_EQ(driver::Run(Parameters({"K.CFG", "b", "/s"}), fake.services), 1);
    const std::string& screen = fake.console.output;
    const std::size_t end = screen.find(c.screen_end);
    ASSERT_NE(end, std::string::npos) << screen;
    // The cause line follows, and nothing else.
    EXPECT_EQ(screen.find('\n', screen.find("  (", end)) + 2, screen.size()) << screen;
    for (const std::string& name : bulletins) {
      const bool in_place =
          std::find(c.in_place.begin(), c.in_place.end(), name) != c.in_place.end();
      EXPECT_EQ(fake.files.files[name] != "yesterday's", in_place) << name;
    }
  }
}

// The bulletins of a whole run on fakes whose USERS.DAT the host rewrites after the scan's
// first read of it, or never.
struct RunOnBoard {
  FakePlatform fake;
  // Stays -1 until Run returns, so it cannot pass for a finished run.
  int exit_code = -1;

  // Does the whole run during construction. An empty rewritten_to installs no hook and gives an
  // undisturbed run to compare with.
  RunOnBoard(const std::string& users, const std::string& rewritten_to) {
    fake.files.files["K.CFG"] = support::MakeHostConfig(10, "D\\");
    fake.files.files["D\\USERS.DAT"] = users;
    fake.files.files["velmoran.e"] = "Title\r\n";
    if (!rewritten_to.empty()) {
      // The hook holds this object's address and stays stored in the fake, so the object must not
      // be copied or moved while reads can still happen.
      fake.files.after_read["D\\USERS.DAT"] = [this, rewritten_to](int reads) {
        // Rewrites after the first read only; the next reading then finds the file at rest and the
        // run can finish.
        if (reads == 1) fake.files.Rewrite("D\\USERS.DAT", rewritten_to);
      };
    }
    exit_code = driver::Run(Parameters({"K.CFG", "bull", "/s"}), fake.services);
  }
};

TEST(RunTest, AUserFileRewrittenDuringTheScanGivesTheBulletinsOfTheNewFile) {
  const std::string old_file = support::MakeUsersFile(
      {{.name = "Old Sysop", .ranked_count = 7}, {.name = "Ann Lee", .ranked_count = 5}});
  const std::string new_file = support::MakeUsersFile(
      {{.name = "New Sysop", .ranked_count = 9}, {.name = "Bo Ek", .ranked_count = 3}});
  const RunOnBoard rewritten(old_file, new_file);
  const RunOnBoard clean(new_file, "");
  // Must hold before the bulletins are fetched: at() throws if a run stopped without writing them.
  ASSERT_EQ(rewritten.exit_code, 0);
  ASSERT_EQ(clean.exit_code, 0);
  // The first reading's users are forgotten: the totals are the new file's alone.
  EXPECT_EQ(rewritten.fake.files.files.at("bull.E"), clean.fake.files.files.at("bull.E"));
  EXPECT_EQ(rewritten.fake.files.files.at("bull.GRE"), clean.fake.files.files.at("bull.GRE"));
  // Shows that the second reading was announced on the console, which the equal bulletins alone
  // would not prove.
  EXPECT_NE(
      rewritten.fake.console.output.find("USERS.DAT changed while it was read: reading it again\n"),
      std::string::npos);
}

TEST(RunTest, AUserFileRewrittenDuringEveryReadingPublishesNothing) {
  // Every reading finds the file one record longer: it is never the same file twice.
  FakePlatform fake;
  fake.files.files["K.CFG"] = support::MakeHostConfig(10, "D\\");
  fake.files.files["D\\USERS.DAT"] = support::MakeUsersFile({{.name = "Sysop"}});
  fake.files.files["velmoran.e"] = "Title\r\n";
  // Bulletins of an earlier run, there to show that a run that gives up leaves them as they were.
  fake.files.files["bull.E"] = "yesterday's";
  fake.files.files["bull.GRE"] = "yesterday's too";
  // The number of opens at the last rewrite. The hook refers to this local, which outlives the
  // call to Run.
  int opens = 0;
  fake.files.after_read["D\\USERS.DAT"] = [&fake, &opens](int) {
    // The hook runs after each read, but the file should grow once per opening. After the first
    // open the count is 1 against 0, so the file is rewritten; later reads of that opening see 1
    // against 1 and return; the second open makes it 2 and the file grows again.
    if (fake.files.AttemptsOn("D\\USERS.DAT") == opens) return;
    opens = fake.files.AttemptsOn("D\\USERS.DAT");
    fake.files.Rewrite("D\\USERS.DAT",
                       fake.files.files["D\\USERS.DAT"] + support::MakeUserRecord({.name = "U"}));
  };
  EXPECT_EQ(driver::Run(Parameters({"K.CFG", "bull", "/s"}), fake.services), 1);
  EXPECT_NE(fake.console.output.find("\nUSERS.DAT kept changing while it was read\n"
                                     "Please re-run VELMORAN at a quieter hour\n"
                                     "  (changed during every reading: D\\USERS.DAT)\n"),
            std::string::npos)
      << fake.console.output;
  EXPECT_EQ(fake.files.files.at("bull.E"), "yesterday's");
  EXPECT_EQ(fake.files.files.at("bull.GRE"), "yesterday's too");
  // The old bulletin was not even opened, so the run gave up before it reached the output stage.
  EXPECT_EQ(fake.files.AttemptsOn("bull.E"), 0);
}

}  // namespace
}  // namespace driver
