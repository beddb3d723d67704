// SPDX-License-Identifier: MIT
// Writing a file whole: the new file in place, or the old one kept and the stop that says why;
// several staged and put in place together, in the order that keeps each durable.
#include "output/whole_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dosenv/dos.h"
#include "support/fake_platform.h"

namespace output {
namespace {

using dosenv::StopKind;

// The two stop kinds differ so that a case can tell a create that never succeeded from a write
// that failed after it.
const WholeFile kFile{.path = "out.txt",
                      .progress = "Making it : OUT.TXT",
                      .cannot_create = StopKind::kFiguresNotCreated,
                      .cannot_write = StopKind::kFiguresNotWritten};

TEST(WholeFileTest, TheNewFileReplacesTheOldOrTheOldStaysWithTheStop) {
  struct Case {
    const char* name;
    // With 11 here and 11 attempts expected, the file is still held at the last try, so the write
    // gives up.
    int busy_attempts;
    bool close_fails;
    bool not_regular;
    bool regular_file_only;
    std::optional<StopKind> stop;
    // The progress line is expected once the create has succeeded, so a failed close still shows
    // it, while a held or refused file leaves the screen empty.
    const char* screen;
    int attempts;
  } const cases[] = {
      {"written", 0, false, false, false, std::nullopt, "Making it : OUT.TXT\n", 1},
      {"held through every attempt", 11, false, false, false, StopKind::kFiguresNotCreated, "", 11},
      {"the write cannot be completed", 0, true, false, false, StopKind::kFiguresNotWritten,
       "Making it : OUT.TXT\n", 1},
      {"no regular file, and only one may be replaced", 0, false, true, true,
       StopKind::kFiguresNotCreated, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::FakePlatform fake;
    fake.files.files["out.txt"] = "old";
    if (c.busy_attempts > 0) fake.files.busy_attempts["out.txt"] = c.busy_attempts;
    if (c.close_fails) fake.files.close_fails["out.txt"] = true;
    if (c.not_regular) fake.files.not_regular.insert("out.txt");
    // kFile is const and shared, so each case sets its flag on a copy.
    WholeFile file = kFile;
    file.regular_file_only = c.regular_file_only;
    dosenv::Dos dos{fake.services};
    std::optional<dosenv::Stop> stop;
    try {
      WriteWholeFile(dos, file, "new");
    } catch (const dosenv::Stop& ended) {
      stop = ended;
    }
    EXPECT_EQ(stop.has_value(), c.stop.has_value());
    // A mismatch is already reported above; this guard keeps an empty optional from being
    // dereferenced.
    if (stop && c.stop) {
      EXPECT_EQ(stop->kind, *c.stop);
      EXPECT_EQ(stop->file, "out.txt");
      EXPECT_TRUE(stop->cause.has_value());
    }
    // When the close fails, "new" was already handed over, yet the name must still hold "old".
    EXPECT_EQ(fake.files.files["out.txt"], c.stop ? "old" : "new");
    EXPECT_EQ(fake.console.output, c.screen);
    // Zero attempts shows that the refusal came before any create was tried.
    EXPECT_EQ(fake.files.AttemptsOn("out.txt"), c.attempts);
  }
}

// Three files staged, the last in another folder, then published; one of them failing at each
// step. The files before a failure are in place and their folders synced; the failed one and
// those after it stay as they were.
TEST(PublicationTest, StagedFilesAreSyncedThenRenamedThenEachFolderSyncedOnce) {
  struct Case {
    const char* name;
    const char* fails_to_sync;
    const char* fails_to_replace;
    std::optional<StopKind> stop;
    std::vector<std::string> in_place;
    std::vector<std::string> publishing;
  } const cases[] = {
      {"all put in place",
       "",
       "",
       std::nullopt,
       {"a.txt", "b.txt", "sub/c.txt"},
       {"complete a.txt", "complete b.txt", "complete sub/c.txt", "sync a.txt", "sync b.txt",
        "sync sub/c.txt", "replace a.txt", "replace b.txt", "replace sub/c.txt", "sync folder .",
        "sync folder sub/"}},
      {"the second cannot be synced",
       "b.txt",
       "",
       StopKind::kAnsiBulletinNotWritten,
       {"a.txt"},
       {"complete a.txt", "complete b.txt", "complete sub/c.txt", "sync a.txt", "replace a.txt",
        "sync folder ."}},
      {"the second cannot be renamed",
       "",
       "b.txt",
       StopKind::kAnsiBulletinNotWritten,
       {"a.txt"},
       {"complete a.txt", "complete b.txt", "complete sub/c.txt", "sync a.txt", "sync b.txt",
        "sync sub/c.txt", "replace a.txt", "sync folder ."}},
      {"the first cannot be renamed",
       "",
       "a.txt",
       StopKind::kAsciiBulletinNotWritten,
       {},
       {"complete a.txt", "complete b.txt", "complete sub/c.txt", "sync a.txt", "sync b.txt",
        "sync sub/c.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::FakePlatform fake;
    const std::vector<std::string> names = {"a.txt", "b.txt", "sub/c.txt"};
    for (const std::string& name : names) fake.files.files[name] = "old";
    if (*c.fails_to_sync != '\0') fake.files.close_fails[c.fails_to_sync] = true;
    if (*c.fails_to_replace != '\0') fake.files.replace_fails.insert(c.fails_to_replace);
    dosenv::Dos dos{fake.services};
    Publication publication;
    const StopKind kinds[] = {StopKind::kAsciiBulletinNotWritten, StopKind::kAnsiBulletinNotWritten,
                              StopKind::kFiguresNotWritten};
    for (std::size_t i = 0; i < names.size(); ++i) {
      publication.Stage(dos,
                        {.path = names[i],
                         .progress = "Making " + names[i],
                         .cannot_create = StopKind::kFiguresNotCreated,
                         .cannot_write = kinds[i]},
                        "new");
    }
    EXPECT_EQ(publication.staged(), 3U);
    // Nothing is in place before Publish; every file was announced as it was made.
    for (const std::string& name : names) EXPECT_EQ(fake.files.files[name], "old") << name;
    EXPECT_EQ(fake.console.output, "Making a.txt\nMaking b.txt\nMaking sub/c.txt\n");
    std::optional<dosenv::Stop> stop;
    try {
      publication.Publish(dos);
    } catch (const dosenv::Stop& ended) {
      stop = ended;
    }
    ASSERT_EQ(stop.has_value(), c.stop.has_value());
    if (stop) {
      EXPECT_EQ(stop->kind, *c.stop);
      EXPECT_EQ(stop->file, *c.fails_to_sync != '\0' ? c.fails_to_sync : c.fails_to_replace);
      EXPECT_TRUE(stop->cause.has_value());
    }
    for (const std::string& name : names) {
      const bool in_place =
          std::find(c.in_place.begin(), c.in_place.end(), name) != c.in_place.end();
      EXPECT_EQ(fake.files.files[name], in_place ? "new" : "old") << name;
    }
    EXPECT_EQ(fake.files.publishing, c.publishing);
    EXPECT_EQ(publication.staged(), 0U);
  }
}

// A stop while the files are made (here the third cannot be created) leaves those staged before
// it to Publish, which the driver calls before it reports the stop; a publication let go
// without Publish leaves every old file as it was.
TEST(PublicationTest, AStopWhileStagingKeepsWhatWasStagedForPublishOrForNothing) {
  for (const bool published : {true, false}) {
    SCOPED_TRACE(published ? "published after the stop" : "let go");
    support::FakePlatform fake;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) fake.files.files[name] = "old";
    fake.files.busy_attempts["c.txt"] = 11;
    dosenv::Dos dos{fake.services};
    std::optional<dosenv::Stop> stop;
    {
      Publication publication;
      try {
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
          publication.Stage(dos,
                            {.path = name,
                             .progress = std::string("Making ") + name,
                             .cannot_create = StopKind::kFiguresNotCreated,
                             .cannot_write = StopKind::kFiguresNotWritten},
                            "new");
        }
      } catch (const dosenv::Stop& ended) {
        stop = ended;
      }
      EXPECT_EQ(publication.staged(), 2U);
      if (published) publication.Publish(dos);
    }
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->kind, StopKind::kFiguresNotCreated);
    EXPECT_EQ(fake.files.files["a.txt"], published ? "new" : "old");
    EXPECT_EQ(fake.files.files["b.txt"], published ? "new" : "old");
    EXPECT_EQ(fake.files.files["c.txt"], "old");
    EXPECT_EQ(fake.console.output, "Making a.txt\nMaking b.txt\n");
  }
}

// Two files of one name in one publication: the second replaces the first, which is put in
// place before the second is created.
TEST(PublicationTest, ASecondFileOfANameStagedPublishesTheFirstBeforeItIsCreated) {
  support::FakePlatform fake;
  fake.files.files["a.txt"] = "old";
  dosenv::Dos dos{fake.services};
  Publication publication;
  for (const char* bytes : {"first", "second"}) {
    publication.Stage(dos,
                      {.path = "a.txt",
                       .progress = "Making a.txt",
                       .cannot_create = StopKind::kFiguresNotCreated,
                       .cannot_write = StopKind::kFiguresNotWritten},
                      bytes);
  }
  EXPECT_EQ(fake.files.files["a.txt"], "first");
  publication.Publish(dos);
  EXPECT_EQ(fake.files.files["a.txt"], "second");
  EXPECT_EQ(
      fake.files.publishing,
      (std::vector<std::string>{"complete a.txt", "sync a.txt", "replace a.txt", "sync folder .",
                                "complete a.txt", "sync a.txt", "replace a.txt", "sync folder ."}));
  EXPECT_EQ(fake.console.output, "Making a.txt\nMaking a.txt\n");
}

// Only a file marked for the public (the web page's) asks the platform for mode 0644.
TEST(PublicationTest, AFileForThePublicIsMarkedSoBeforeItIsWritten) {
  support::FakePlatform fake;
  dosenv::Dos dos{fake.services};
  Publication publication;
  for (const bool for_the_public : {true, false}) {
    WholeFile file = kFile;
    file.path = for_the_public ? "index.html" : "out.txt";
    file.for_the_public = for_the_public;
    publication.Stage(dos, file, "new");
  }
  publication.Publish(dos);
  EXPECT_EQ(fake.files.public_files, std::set<std::string>{"index.html"});
  EXPECT_EQ(fake.files.files["index.html"], "new");
}

}  // namespace
}  // namespace output
