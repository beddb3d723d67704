#include "dosenv/shared_open.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/fake_platform.h"

namespace dosenv {
namespace {

using testing_support::FakePlatform;

// Under enhanced-mode Windows every wait of under a second is exactly one time-slice release,
// so the releases count the waits.
struct RetryFixture {
  FakePlatform fake;
  Dos dos{fake.services, MultitaskerKind::WindowsEnhanced};
  int Waits() const { return fake.interrupts.CountCalls(platform::kIntMultiplex, 0x1680); }
};

using OpenCall = std::function<bool(Dos&, DosFile&, std::int32_t retry_count)>;

struct Operation {
  const char* name;
  OpenCall call;
};

const Operation kOperations[] = {
    {"OpenRecordsRetrying",
     [](Dos& dos, DosFile& f, std::int32_t retries) {
       return OpenRecordsRetrying(dos, f, 1, platform::kOpenReadDenyNone, retries, 10);
     }},
    {"OpenTextRetrying",
     [](Dos& dos, DosFile& f, std::int32_t retries) {
       return OpenTextRetrying(dos, f, platform::kOpenReadDenyNone, retries, 10);
     }},
    {"CreateTextRetrying",
     [](Dos& dos, DosFile& f, std::int32_t retries) {
       return CreateTextRetrying(dos, f, platform::kOpenReadWriteDenyWrite, retries, 10);
     }},
};

TEST(SharedOpenTest, AttemptsAndWaitsFollowTheRetryCount) {
  struct Case {
    const char* what;
    int busy_attempts;
    std::int32_t retry_count;
    bool open_ok;
    int attempts;
    int waits;
  };
  const Case cases[] = {
      {"free at once", 0, 10, true, 1, 0},
      {"busy through all attempts", 100, 10, false, 11, 11},
      {"freed for the 11th attempt", 10, 10, true, 11, 10},
      {"no retries, busy", 1, 0, false, 1, 1},
      {"negative retry count", 5, -3, false, 1, 1},
  };
  for (const Operation& op : kOperations) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(op.name) + ": " + c.what);
      RetryFixture f;
      f.fake.files.files["HOST.CFG"] = "content";
      f.fake.files.busy_attempts["HOST.CFG"] = c.busy_attempts;
      DosFile file("HOST.CFG");
      EXPECT_EQ(op.call(f.dos, file, c.retry_count), c.open_ok);
      EXPECT_EQ(file.is_open(), c.open_ok);
      EXPECT_EQ(f.fake.files.AttemptsOn("HOST.CFG"), c.attempts);
      EXPECT_EQ(f.Waits(), c.waits);
    }
  }
}

TEST(SharedOpenTest, AMissingFileIsRetriedLikeABusyOne) {
  RetryFixture f;
  DosFile file("C:\\BBS\\DATA\\USERS.DAT");
  EXPECT_FALSE(OpenRecordsRetrying(f.dos, file, 1, platform::kOpenReadDenyNone, 10, 10));
  EXPECT_EQ(f.fake.files.AttemptsOn("C:\\BBS\\DATA\\USERS.DAT"), 11);
  EXPECT_EQ(f.Waits(), 11);
}

TEST(SharedOpenTest, TheOpenModeReachesEveryAttempt) {
  RetryFixture f;
  f.fake.files.busy_attempts["B.E"] = 2;
  DosFile file("B.E");
  ASSERT_TRUE(CreateTextRetrying(f.dos, file, platform::kOpenReadWriteDenyWrite, 10, 10));
  ASSERT_EQ(f.fake.files.attempts.size(), 3U);
  for (const auto& attempt : f.fake.files.attempts) {
    EXPECT_EQ(attempt.operation, "create");
    EXPECT_EQ(attempt.open_mode, platform::kOpenReadWriteDenyWrite);
  }
}

TEST(SharedOpenTest, ACreatedFileHoldsWhatWasWrittenOnceClosed) {
  RetryFixture f;
  f.fake.files.files["B.E"] = "old bulletin";
  DosFile file("B.E");
  ASSERT_TRUE(CreateTextRetrying(f.dos, file, platform::kOpenReadWriteDenyWrite, 10, 10));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(f.fake.files.files["B.E"], "");  // emptied
}

TEST(SharedOpenTest, ExtOfTakesTheFileNamesFirstDotAndFourCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"VELMORAN.E", ".E"},     {"C:\\BBS\\A.B.C", ".B.C"}, {"NOTES.TEXT", ".TEX"},
      {"README", ""},           {"C:\\DIR.X\\FILE", ""},    {"C:X.Y", ".Y"},
      {"/srv/dir.x/FILE", ""},  {"VELMORAN.", "."},         {"", ""},
  };
  for (const auto& [path, extension] : cases) EXPECT_EQ(ExtOf(path).view(), extension) << path;
}

TEST(SharedOpenTest, FileExistsAsksForFilesAndCountsAccessDeniedAsExisting) {
  FakePlatform fake;
  fake.files.find_results["EXCL.TXT"] = {{"EXCL.TXT", platform::kAttrArchive}};
  EXPECT_TRUE(FileExists(fake.files, "EXCL.TXT"));
  EXPECT_FALSE(FileExists(fake.files, "MISSING.TXT"));
  EXPECT_FALSE(FileExists(fake.files, ""));
  EXPECT_EQ(fake.files.find_patterns.size(), 2U);  // the empty path needs no search
}

}  // namespace
}  // namespace dosenv
