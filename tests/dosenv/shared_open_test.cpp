// SPDX-License-Identifier: MIT
#include "dosenv/shared_open.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dosenv/cause_line.h"
#include "support/fake_platform.h"

namespace dosenv {
namespace {

using platform::DosError;
using support::FakePlatform;

// Under enhanced-mode Windows every wait releases the time slice exactly once, so the
// releases count the waits; the fake clock adds up the time they sleep.
struct RetryFixture {
  // The fake must be declared before dos: members are built in declaration order, and dos takes
  // fake.services in its own initializer.
  FakePlatform fake;
  Dos dos{fake.services, MultitaskerKind::WindowsEnhanced};
  int Waits() const { return fake.interrupts.CountCalls(platform::kIntMultiplex, 0x1680); }
};

using OpenCall =
    std::function<platform::Result<DosFile>(Dos&, std::string name, const RetryPolicy&)>;

// Pairs a name for the failure trace with a call, so that one table of cases can run over opening
// and creating alike.
struct Operation {
  const char* name;
  OpenCall call;
};

// The lambdas bring both functions to the OpenCall signature and fix the mode each is tried with.
// The name comes in by value, so it can be moved on.
const Operation kOperations[] = {
    {"OpenRetrying",
     [](Dos& dos, std::string name, const RetryPolicy& policy) {
       return OpenRetrying(dos, std::move(name), platform::kReadDenyNone, policy);
     }},
    {"CreateRetrying",
     [](Dos& dos, std::string name, const RetryPolicy& policy) {
       return CreateRetrying(dos, std::move(name), platform::kReadWriteDenyWrite, policy);
     }},
};

// A retry count of n allows n + 1 attempts, and each failed attempt is followed by a wait, the
// last one too. With 10 retries a file that stays busy costs 11 attempts and 11 waits; one freed
// for the 11th attempt costs 11 attempts but 10 waits. A negative count acts like 0: one attempt,
// one wait.
TEST(SharedOpenTest, AttemptsAndWaitsFollowTheRetryCountAndEachWaitSleepsTheDelay) {
  struct Case {
    const char* what;
    // How many attempts find the file held before the fake lets one through; 100 is more than a
    // case here ever reaches.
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
      // A new fixture for each case, because the attempts, interrupt calls and sleeps add up
      // inside the fake.
      RetryFixture f;
      f.fake.files.files["HOST.CFG"] = "content";
      f.fake.files.busy_attempts["HOST.CFG"] = c.busy_attempts;
      const platform::Result<DosFile> file =
          op.call(f.dos, "HOST.CFG", RetryPolicy{c.retry_count, 10});
      EXPECT_EQ(file.ok(), c.open_ok);
      if (file) {
        EXPECT_TRUE(file->is_open());
      }
      EXPECT_EQ(f.fake.files.AttemptsOn("HOST.CFG"), c.attempts);
      EXPECT_EQ(f.Waits(), c.waits);
      // Comparing the whole list checks the length of each sleep as well as their number: 10 waits
      // must give ten entries of 10 ms, and no wait an empty list.
      EXPECT_EQ(f.fake.clock.sleeps_ms,
                std::vector<std::uint32_t>(static_cast<std::size_t>(c.waits), 10));
      if (!file) {
        EXPECT_EQ(file.error().code, DosError::kSharingViolation);
        EXPECT_EQ(CauseLine(file.error()), "  (held by another process: HOST.CFG)");
      }
    }
  }
}

// The total pins both numbers of each policy. Eleven waits adding up to 1100 ms mean 100 ms each
// for the configuration file; 110 ms mean 10 ms each for the others.
TEST(SharedOpenTest, EachKindOfFileWaitsItsDelayElevenTimesWhenItStaysBusy) {
  struct Case {
    const char* what;
    // Refers to the constant the library exports, so a change to a policy's count or delay shows
    // up in this test.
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
    EXPECT_FALSE(OpenRetrying(f.dos, "F", platform::kReadDenyNone, c.policy));
    EXPECT_EQ(f.fake.files.AttemptsOn("F"), 11);
    EXPECT_EQ(f.fake.clock.elapsed_ms, c.waited_ms);
  }
}

// No file is put into the fake, so each attempt fails as not found. Under kHostFileRetry that is
// still worth waiting for, unlike under kExclusionFileRetry, where a missing file ends the
// attempts at once.
TEST(SharedOpenTest, AMissingFileIsRetriedLikeABusyOneAndSaysItIsMissing) {
  RetryFixture f;
  const platform::Result<DosFile> file =
      OpenRetrying(f.dos, "C:\\BBS\\DATA\\USERS.DAT", platform::kReadDenyNone, kHostFileRetry);
  ASSERT_FALSE(file);
  EXPECT_EQ(f.fake.files.AttemptsOn("C:\\BBS\\DATA\\USERS.DAT"), 11);
  EXPECT_EQ(f.Waits(), 11);
  EXPECT_TRUE(file.error().IsNotFound());
  EXPECT_EQ(CauseLine(file.error()), "  (no such file: C:\\BBS\\DATA\\USERS.DAT)");
}

TEST(SharedOpenTest, TheLastAttemptsCauseIsKept) {
  RetryFixture f;
  // Held for the first five attempts, then gone: the host deleted it meanwhile.
  f.fake.files.busy_attempts["F"] = 5;
  // Attempts 1 to 5 meet a sharing violation; the 6th and later ones find no file, since F was
  // never added. The result must carry the later cause, not the first one.
  const platform::Result<DosFile> file =
      OpenRetrying(f.dos, "F", platform::kReadDenyNone, kHostFileRetry);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().code, DosError::kFileNotFound);
  // And an I/O error is never reported as a missing file.
  f.fake.files.open_errors["G"] = support::SystemError(EIO, "/srv/G");
  const platform::Result<DosFile> other =
      OpenRetrying(f.dos, "G", platform::kReadDenyNone, kHostFileRetry);
  ASSERT_FALSE(other);
  EXPECT_FALSE(other.error().IsNotFound());
  // The path shown is the one inside the error, /srv/G, and not the name G that was asked for.
  EXPECT_EQ(CauseLine(other.error()), "  (input/output error: /srv/G)");
}

// The exclusion file may be absent, so a missing one is an answer and gets no wait, while a held
// one does exist and is worth waiting for. Held for three attempts, it opens on the 4th after 3
// waits.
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
    // Existence and being held are set apart: a busy count alone does not put a file into the
    // fake.
    if (c.exists) f.fake.files.files["VELMORAN.EXC"] = "x\r\n";
    f.fake.files.busy_attempts["VELMORAN.EXC"] = c.busy_attempts;
    const platform::Result<DosFile> file =
        OpenRetrying(f.dos, "VELMORAN.EXC", platform::kReadDenyNone, kExclusionFileRetry);
    EXPECT_EQ(file.ok(), c.open_ok);
    EXPECT_EQ(f.fake.files.AttemptsOn("VELMORAN.EXC"), c.attempts);
    EXPECT_EQ(f.Waits(), c.waits);
    if (!file) {
      // Callers tell the two failures apart by this: absent is "not found", held throughout must
      // not be.
      EXPECT_EQ(file.error().IsNotFound(), !c.exists);
    }
  }
}

// Two busy attempts and the one that succeeds make three records, and each must show the same
// operation and mode, so a retry cannot fall back to another mode.
TEST(SharedOpenTest, TheOpenModeReachesEveryAttemptDecoded) {
  RetryFixture f;
  f.fake.files.busy_attempts["B.E"] = 2;
  ASSERT_TRUE(CreateRetrying(f.dos, "B.E", platform::kReadWriteDenyWrite, kBulletinRetry));
  // Stops the test on a wrong count; with an empty list the loop below would check nothing and
  // pass.
  ASSERT_EQ(f.fake.files.attempts.size(), 3U);
  for (const auto& attempt : f.fake.files.attempts) {
    EXPECT_EQ(attempt.operation, "create");
    EXPECT_EQ(attempt.open_mode, platform::kReadWriteDenyWrite);
  }
}

// Each byte breaks one part of the mode: 0x03 has access value 3 where 0 to 2 are known, 0x08 sets
// the reserved bit 3, and 0x50 and 0x70 carry sharing values 5 and 7, beyond the highest known
// one, 4.
TEST(SharedOpenTest, AnOpenModeByteDosDoesNotKnowDecodesToNothing) {
  for (std::uint8_t open_mode : std::vector<std::uint8_t>{0x03, 0x08, 0x50, 0x70}) {
    // Cast so that the trace prints a number; a std::uint8_t would print as a character.
    SCOPED_TRACE(static_cast<int>(open_mode));
    EXPECT_FALSE(platform::DecodeOpenMode(open_mode).has_value());
  }
}

// The low bits hold the access and bits 4 to 6 the sharing. 0x22 is access 2, read and write, with
// sharing 2, deny write. Byte() must rebuild the value it was decoded from.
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
    // Must stop the test here, because mode is dereferenced below.
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(mode->access, c.access);
    EXPECT_EQ(mode->sharing, c.sharing);
    EXPECT_EQ(mode->Byte(), c.byte);
  }
  // 0xC0 is 0x40 with bit 7 added; that top bit is the inheritance flag and does not belong to the
  // sharing value.
  EXPECT_TRUE(platform::DecodeOpenMode(0xC0)->not_inherited);
  // The two the program uses, as the host's tools pass them.
  EXPECT_EQ(platform::kReadDenyNone.Byte(), 0x40);
  EXPECT_EQ(platform::kReadWriteDenyWrite.Byte(), 0x22);
}

// What is written becomes the file's content at Close, not at Write. Until then the old content
// stays in place, so the order of the checks around Close matters.
TEST(SharedOpenTest, ACreatedFileHoldsWhatWasWrittenOnceClosed) {
  RetryFixture f;
  f.fake.files.files["B.E"] = "old bulletin";
  platform::Result<DosFile> file =
      CreateRetrying(f.dos, "B.E", platform::kReadWriteDenyWrite, kBulletinRetry);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->Write("new "));
  EXPECT_TRUE(file->Write("bulletin\r\n"));
  EXPECT_EQ(f.fake.files.files["B.E"], "old bulletin");  // a reader sees the old one meanwhile
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(f.fake.files.files["B.E"], "new bulletin\r\n");
  // Closed once: the file is gone, and every further call says so.
  EXPECT_EQ(file->Close().error().code, DosError::kInvalidHandle);
  EXPECT_EQ(file->Write("more").error().code, DosError::kInvalidHandle);

  // Creating again and closing without a write must empty the file, which at this point holds the
  // new bulletin.
  platform::Result<DosFile> empty =
      CreateRetrying(f.dos, "B.E", platform::kReadWriteDenyWrite, kBulletinRetry);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->Close());
  EXPECT_EQ(f.fake.files.files["B.E"], "");  // nothing written: emptied
}

// Opening succeeds in both halves, and the error comes up only in a later call, which must still
// name the file and the cause.
TEST(SharedOpenTest, AFailedReadOrCloseKeepsItsCause) {
  RetryFixture f;
  f.fake.files.files["U"] = std::string(100, 'u');
  // Zero reads succeed before the error, so the very first Read fails although the file holds 100
  // bytes.
  f.fake.files.read_errors_after["U"] = 0;
  platform::Result<DosFile> reading =
      OpenRetrying(f.dos, "U", platform::kReadDenyNone, kHostFileRetry);
  ASSERT_TRUE(reading);
  std::uint8_t buffer[10];
  const platform::Result<std::size_t> read = reading->Read(buffer);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().code, DosError::kReadFault);
  EXPECT_EQ(CauseLine(read.error()), "  (input/output error: U)");

  f.fake.files.close_fails["B.E"] = true;
  platform::Result<DosFile> writing =
      CreateRetrying(f.dos, "B.E", platform::kReadWriteDenyWrite, kBulletinRetry);
  ASSERT_TRUE(writing);
  EXPECT_TRUE(writing->Write("bulletin"));
  // The write before this reported success and the full disk shows only now, so a caller that
  // ignores the result of Close would miss the loss.
  const platform::Result<void> closed = writing->Close();
  ASSERT_FALSE(closed);
  EXPECT_EQ(CauseLine(closed.error()), "  (no space left on device: B.E)");
}

// The search for the dot starts after the last backslash, slash or drive colon, so dots in folder
// names do not count. From the first dot on, at most four characters are taken, the dot included:
// A.B.C gives .B.C, and NOTES.TEXT gives .TEX. A trailing dot gives "." and not an empty
// extension.
TEST(SharedOpenTest, ExtOfTakesTheFileNamesFirstDotAndFourCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"VELMORAN.E", ".E"},    {"C:\\BBS\\A.B.C", ".B.C"}, {"NOTES.TEXT", ".TEX"},
      {"README", ""},          {"C:\\DIR.X\\FILE", ""},    {"C:X.Y", ".Y"},
      {"/srv/dir.x/FILE", ""}, {"VELMORAN.", "."},         {"", ""},
  };
  for (const auto& [path, extension] : cases) EXPECT_EQ(ExtOf(path).view(), extension) << path;
}

// LookUpFile has three outcomes: found, not found, or a failed search with its code. FileExists
// folds them into a bool, and the folding is uneven: access denied counts as existing, a general
// failure as not existing.
TEST(SharedOpenTest, FileExistsAsksForFilesAndTellsAFailedSearchFromNothingThere) {
  FakePlatform fake;
  fake.files.files["EXCL.TXT"] = "";
  fake.files.files["C:\\BBS\\HIDE.LST"] = "";
  fake.files.files["FOLDER.X"] = "";
  // A folder with a matching name must not pass for a file, whereas the hidden attribute below
  // must not keep a file from being found.
  fake.files.attributes["FOLDER.X"] = platform::kAttrDirectory;
  fake.files.files[".HIDDEN"] = "";
  fake.files.attributes[".HIDDEN"] = platform::kAttrArchive | platform::kAttrHidden;
  fake.files.find_errors["DENIED.TXT"] = {DosError::kAccessDenied, {}};
  fake.files.find_errors["BROKEN.TXT"] = support::SystemError(EIO, "/srv");
  struct Case {
    const char* path;
    std::optional<bool> found;     // nullopt: the search failed
    std::optional<DosError> code;  // the failed search's code
    bool file_exists;
  };
  const Case cases[] = {
      {"EXCL.TXT", true, {}, true},
      {"excl.*", true, {}, true},
      {"c:\\bbs\\hide.lst", true, {}, true},
      {"HIDE.LST", false, {}, false},  // another folder
      {".HIDDEN", true, {}, true},
      {"FOLDER.X", false, {}, false},
      {"MISSING.TXT", false, {}, false},
      {"DENIED.TXT", {}, DosError::kAccessDenied, true},
      {"BROKEN.TXT", {}, DosError::kGeneralFailure, false},
      {"", false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const platform::Result<bool> lookup = LookUpFile(fake.files, c.path);
    EXPECT_EQ(lookup.ok(), c.found.has_value());
    if (lookup) {
      // Compares a bool with an optional: false equals an optional holding false, but would not
      // equal an empty one.
      EXPECT_EQ(*lookup, c.found);
    }
    if (!lookup) {
      EXPECT_EQ(lookup.error().code, c.code);
    }
    // FileExists searches again by itself, so each path that is not empty costs two searches. Ten
    // cases with one empty path make the 18 patterns counted after the loop.
    EXPECT_EQ(FileExists(fake.files, c.path), c.file_exists);
  }
  // The empty path needs no search.
  EXPECT_EQ(fake.files.find_patterns.size(), 2 * (std::size(cases) - 1));
}

}  // namespace
}  // namespace dosenv
