// SPDX-License-Identifier: MIT
// Writing a file whole: the new file in place, or the old one kept and the stop that says why.
#include "output/whole_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

}  // namespace
}  // namespace output
