#include "dosenv/shared_open.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "dosenv/cause_line.h"
#include "support/fake_platform.h"

namespace dosenv {
namespace {

using platform::DosError;
using support::FakePlatform;

// Under enhanced-mode Windows every wait releases the time slice exactly once, so the
// releases count the waits; the fake clock adds up the time they sleep.
struct RetryFixture {
  FakePlatform fake;
  Dos dos{fake.services, MultitaskerKind::WindowsEnhanced};
  int Waits() const { return fake.interrupts.CountCalls(platform::kIntMultiplex, 0x1680); }
};

using OpenCall = std::function<bool(Dos&, DosFile&, const RetryPolicy&)>;

struct Operation {
  const char* name;
  OpenCall call;
};

const Operation kOperations[] = {
    {"OpenRecordsRetrying",
     [](Dos& dos, DosFile& f, const RetryPolicy& policy) {
       return OpenRecordsRetrying(dos, f, 1, platform::kOpenReadDenyNone, policy);
     }},
    {"OpenTextRetrying",
     [](Dos& dos, DosFile& f, const RetryPolicy& policy) {
       return OpenTextRetrying(dos, f, platform::kOpenReadDenyNone, policy);
     }},
    {"CreateTextRetrying",
     [](Dos& dos, DosFile& f, const RetryPolicy& policy) {
       return CreateTextRetrying(dos, f, platform::kOpenReadWriteDenyWrite, policy);
     }},
};

TEST(SharedOpenTest, AttemptsAndWaitsFollowTheRetryCountAndEachWaitSleepsTheDelay) {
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
      EXPECT_EQ(op.call(f.dos, file, RetryPolicy{c.retry_count, 10}), c.open_ok);
      EXPECT_EQ(file.is_open(), c.open_ok);
      EXPECT_EQ(f.fake.files.AttemptsOn("HOST.CFG"), c.attempts);
      EXPECT_EQ(f.Waits(), c.waits);
      EXPECT_EQ(f.fake.clock.sleeps_ms,
                std::vector<std::uint32_t>(static_cast<std::size_t>(c.waits), 10));
      EXPECT_EQ(file.error().failed(), !c.open_ok);
      if (!c.open_ok) {
        EXPECT_EQ(file.error().code, DosError::kSharingViolation);
        EXPECT_EQ(CauseLine(file.error()), "  (held by another process: HOST.CFG)");
      }
    }
  }
}

TEST(SharedOpenTest, EachKindOfFileWaitsItsDelayElevenTimesWhenItStaysBusy) {
  struct Case {
    const char* what;
    const RetryPolicy& policy;
    std::uint64_t waited_ms;
  };
  const Case cases[] = {
      {"configuration file", kConfigFileRetry, 1100}, {"STATFILE, USERS.DAT", kHostFileRetry, 110},
      {"language file", kLanguageFileRetry, 110},     {"bulletin", kBulletinRetry, 110},
      {"exclusion file", kExclusionFileRetry, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RetryFixture f;
    f.fake.files.files["F"] = "content";
    f.fake.files.busy_attempts["F"] = 100;
    DosFile file("F");
    EXPECT_FALSE(OpenTextRetrying(f.dos, file, platform::kOpenReadDenyNone, c.policy));
    EXPECT_EQ(f.fake.files.AttemptsOn("F"), 11);
    EXPECT_EQ(f.fake.clock.elapsed_ms, c.waited_ms);
  }
}

TEST(SharedOpenTest, AMissingFileIsRetriedLikeABusyOneAndSaysItIsMissing) {
  RetryFixture f;
  DosFile file("C:\\BBS\\DATA\\USERS.DAT");
  EXPECT_FALSE(OpenRecordsRetrying(f.dos, file, 1, platform::kOpenReadDenyNone, kHostFileRetry));
  EXPECT_EQ(f.fake.files.AttemptsOn("C:\\BBS\\DATA\\USERS.DAT"), 11);
  EXPECT_EQ(f.Waits(), 11);
  EXPECT_TRUE(file.error().IsNotFound());
  EXPECT_EQ(CauseLine(file.error()), "  (no such file: C:\\BBS\\DATA\\USERS.DAT)");
}

TEST(SharedOpenTest, TheLastAttemptsCauseIsKept) {
  RetryFixture f;
  // Held for the first five attempts, then gone: the host deleted it meanwhile.
  f.fake.files.busy_attempts["F"] = 5;
  DosFile file("F");
  EXPECT_FALSE(OpenTextRetrying(f.dos, file, platform::kOpenReadDenyNone, kHostFileRetry));
  EXPECT_EQ(file.error().code, DosError::kFileNotFound);
  // And an I/O error is never reported as a missing file.
  f.fake.files.open_errors["G"] = support::SystemError(EIO, "/srv/G");
  DosFile other("G");
  EXPECT_FALSE(OpenTextRetrying(f.dos, other, platform::kOpenReadDenyNone, kHostFileRetry));
  EXPECT_FALSE(other.error().IsNotFound());
  EXPECT_EQ(CauseLine(other.error()), "  (input/output error: /srv/G)");
}

TEST(SharedOpenTest, AnOptionalFileIsNotWaitedForWhenMissingButIsWhenHeld) {
  struct Case {
    const char* what;
    bool exists;
    int busy_attempts;
    bool open_ok;
    int attempts;
    int waits;
  };
  const Case cases[] = {
      {"missing: one attempt, no wait", false, 0, false, 1, 0},
      {"held for three attempts", true, 3, true, 4, 3},
      {"held throughout", true, 100, false, 11, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RetryFixture f;
    if (c.exists) f.fake.files.files["VELMORAN.EXC"] = "x\r\n";
    f.fake.files.busy_attempts["VELMORAN.EXC"] = c.busy_attempts;
    DosFile file("VELMORAN.EXC");
    EXPECT_EQ(OpenTextRetrying(f.dos, file, platform::kOpenReadDenyNone, kExclusionFileRetry),
              c.open_ok);
    EXPECT_EQ(f.fake.files.AttemptsOn("VELMORAN.EXC"), c.attempts);
    EXPECT_EQ(f.Waits(), c.waits);
    EXPECT_EQ(file.error().IsNotFound(), !c.exists);
  }
}

TEST(SharedOpenTest, TheOpenModeReachesEveryAttemptDecoded) {
  RetryFixture f;
  f.fake.files.busy_attempts["B.E"] = 2;
  DosFile file("B.E");
  ASSERT_TRUE(CreateTextRetrying(f.dos, file, platform::kOpenReadWriteDenyWrite, kBulletinRetry));
  ASSERT_EQ(f.fake.files.attempts.size(), 3U);
  for (const auto& attempt : f.fake.files.attempts) {
    EXPECT_EQ(attempt.operation, "create");
    EXPECT_EQ(attempt.open_mode, platform::kOpenReadWriteDenyWrite);
  }
}

TEST(SharedOpenTest, AnOpenModeDosDoesNotKnowFailsEveryAttemptWithoutAsking) {
  for (std::uint8_t open_mode : std::vector<std::uint8_t>{0x03, 0x08, 0x50, 0x70}) {
    SCOPED_TRACE(static_cast<int>(open_mode));
    RetryFixture f;
    f.fake.files.files["F"] = "content";
    DosFile file("F");
    EXPECT_FALSE(OpenTextRetrying(f.dos, file, open_mode, RetryPolicy{2, 10}));
    EXPECT_TRUE(f.fake.files.attempts.empty());
    EXPECT_EQ(f.Waits(), 3);
    EXPECT_EQ(file.error().code, DosError::kInvalidAccess);
  }
}

TEST(SharedOpenTest, OpenModesDecodeIntoAccessAndSharingAndBack) {
  using platform::Access;
  using platform::Sharing;
  struct Case {
    std::uint8_t byte;
    Access access;
    Sharing sharing;
  };
  const Case cases[] = {
      {0x40, Access::kReadOnly, Sharing::kDenyNone},
      {0x22, Access::kReadWrite, Sharing::kDenyWrite},
      {0x00, Access::kReadOnly, Sharing::kCompatibility},
      {0x11, Access::kWriteOnly, Sharing::kDenyReadWrite},
      {0x32, Access::kReadWrite, Sharing::kDenyRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    const std::optional<platform::OpenMode> mode = platform::DecodeOpenMode(c.byte);
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(mode->access, c.access);
    EXPECT_EQ(mode->sharing, c.sharing);
    EXPECT_EQ(mode->Byte(), c.byte);
  }
  EXPECT_TRUE(platform::DecodeOpenMode(0xC0)->not_inherited);
}

TEST(SharedOpenTest, ACreatedFileHoldsWhatWasWrittenOnceClosed) {
  RetryFixture f;
  f.fake.files.files["B.E"] = "old bulletin";
  DosFile file("B.E");
  ASSERT_TRUE(CreateTextRetrying(f.dos, file, platform::kOpenReadWriteDenyWrite, kBulletinRetry));
  EXPECT_TRUE(file.Write("new "));
  EXPECT_TRUE(file.Write("bulletin\r\n"));
  EXPECT_EQ(f.fake.files.files["B.E"], "old bulletin");  // a reader sees the old one meanwhile
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(f.fake.files.files["B.E"], "new bulletin\r\n");

  DosFile empty("B.E");
  ASSERT_TRUE(CreateTextRetrying(f.dos, empty, platform::kOpenReadWriteDenyWrite, kBulletinRetry));
  EXPECT_TRUE(empty.Close());
  EXPECT_EQ(f.fake.files.files["B.E"], "");  // nothing written: emptied
}

TEST(SharedOpenTest, AFailedReadOrCloseKeepsItsCause) {
  RetryFixture f;
  f.fake.files.files["U"] = std::string(100, 'u');
  f.fake.files.read_errors_after["U"] = 0;
  DosFile reading("U");
  ASSERT_TRUE(OpenRecordsRetrying(f.dos, reading, 1, platform::kOpenReadDenyNone, kHostFileRetry));
  EXPECT_FALSE(reading.error().failed());
  std::uint8_t buffer[10];
  EXPECT_FALSE(reading.Read(buffer).has_value());
  EXPECT_EQ(reading.error().code, DosError::kReadFault);
  EXPECT_EQ(CauseLine(reading.error()), "  (input/output error: U)");

  f.fake.files.close_fails["B.E"] = true;
  DosFile writing("B.E");
  ASSERT_TRUE(
      CreateTextRetrying(f.dos, writing, platform::kOpenReadWriteDenyWrite, kBulletinRetry));
  EXPECT_TRUE(writing.Write("bulletin"));
  EXPECT_FALSE(writing.Close());
  EXPECT_EQ(CauseLine(writing.error()), "  (no space left on device: B.E)");
}

TEST(SharedOpenTest, ExtOfTakesTheFileNamesFirstDotAndFourCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"VELMORAN.E", ".E"},    {"C:\\BBS\\A.B.C", ".B.C"}, {"NOTES.TEXT", ".TEX"},
      {"README", ""},          {"C:\\DIR.X\\FILE", ""},    {"C:X.Y", ".Y"},
      {"/srv/dir.x/FILE", ""}, {"VELMORAN.", "."},         {"", ""},
  };
  for (const auto& [path, extension] : cases) EXPECT_EQ(ExtOf(path).view(), extension) << path;
}

TEST(SharedOpenTest, FileExistsAsksForFilesAndTellsAFailedSearchFromNothingThere) {
  FakePlatform fake;
  fake.files.files["EXCL.TXT"] = "";
  fake.files.files["C:\\BBS\\HIDE.LST"] = "";
  fake.files.files["FOLDER.X"] = "";
  fake.files.attributes["FOLDER.X"] = platform::kAttrDirectory;
  fake.files.files[".HIDDEN"] = "";
  fake.files.attributes[".HIDDEN"] = platform::kAttrArchive | platform::kAttrHidden;
  fake.files.find_errors["DENIED.TXT"].code = DosError::kAccessDenied;
  fake.files.find_errors["BROKEN.TXT"] = support::SystemError(EIO, "/srv");
  struct Case {
    const char* path;
    bool exists;
    bool file_exists;
    DosError code;
  };
  const Case cases[] = {
      {"EXCL.TXT", true, true, DosError::kNone},
      {"excl.*", true, true, DosError::kNone},
      {"c:\\bbs\\hide.lst", true, true, DosError::kNone},
      {"HIDE.LST", false, false, DosError::kNoMoreFiles},  // another folder
      {".HIDDEN", true, true, DosError::kNone},
      {"FOLDER.X", false, false, DosError::kNoMoreFiles},
      {"MISSING.TXT", false, false, DosError::kNoMoreFiles},
      {"DENIED.TXT", false, true, DosError::kAccessDenied},
      {"BROKEN.TXT", false, false, DosError::kGeneralFailure},
      {"", false, false, DosError::kFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const FileLookup lookup = LookUpFile(fake.files, c.path);
    EXPECT_EQ(lookup.exists, c.exists);
    EXPECT_EQ(lookup.error.code, c.code);
    EXPECT_EQ(FileExists(fake.files, c.path), c.file_exists);
  }
  // The empty path needs no search.
  EXPECT_EQ(fake.files.find_patterns.size(), 2 * (std::size(cases) - 1));
}

}  // namespace
}  // namespace dosenv
