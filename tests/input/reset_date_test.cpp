// SPDX-License-Identifier: MIT
#include "input/reset_date.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dosenv/dos.h"
#include "support/fake_platform.h"
#include "support/host_files.h"

namespace input {
namespace {

// The cause line, when there is one, stands right after the dummy date.
std::string FallbackMessage(const std::string& path, const std::string& reason,
                            const std::string& cause = "") {
  // The reason is joined straight to the path, so it must bring its own leading space. With no
  // cause the line in parentheses vanishes whole, and the message still ends in one empty line.
  return "\nFile: " + path + reason +
         "\nthe last statistic-reset cannot be determined.\n\nUsing dummy-date : 01/01/80\n" +
         (cause.empty() ? "" : "  (" + cause + ")\n") + "\n";
}

// Only three bytes are used, yet six must be there: five bytes fall back to 1 January 1980 even
// when the first three hold a good date, as 5F 07 0E does for 95, 7, 14. The values are not
// checked for range, so month 0 and day 32 come back as they stand.
TEST(ResetDateTest, ReadsTheFirstThreeBytesAndFallsBackOnMissingOrShortFiles) {
  const std::string path = "C:\\BBS\\DATA\\STATFILE";
  struct Case {
    const char* what;
    // nullopt means that no file exists, while an empty string is a file of no bytes; the first is
    // "not found", the second "corrupt".
    std::optional<std::string> content;
    model::ResetDateRecord expected;
    std::string output;
  };
  // One case per line, as a table.
  // clang-format off
  const Case cases[] = {
      {"14 July 1995, later bytes ignored",
       support::MakeStatFile(95, 7, 14) + "more", {95, 7, 14}, ""},
      {"exactly six bytes", support::MakeStatFile(1, 2, 3), {1, 2, 3}, ""},
      {"no validation", std::string("\xFF\x00\x20\x00\x00\x00", 6), {255, 0, 32}, ""},
      {"missing", std::nullopt, {80, 1, 1},
       FallbackMessage(path, " not found! Therefore the date for", "no such file: " + path)},
      {"three bytes", std::string("\x5F\x07\x0E", 3), {80, 1, 1},
       FallbackMessage(path, " is corrupt! Therefore the date for")},
      {"five bytes", std::string("\x5F\x07\x0E\x00\x00", 5), {80, 1, 1},
       FallbackMessage(path, " is corrupt! Therefore the date for")},
      {"empty", std::string(), {80, 1, 1},
       FallbackMessage(path, " is corrupt! Therefore the date for")},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::FakePlatform fake;
    if (c.content) fake.files.files[path] = *c.content;
    dosenv::Dos dos{fake.services};
    // Called without ExitCodeOf, since a bad or missing file here gives the dummy date and lets
    // the run go on.
    const model::ResetDateRecord date = ReadResetDate(dos, path);
    EXPECT_EQ(date.year, c.expected.year);
    EXPECT_EQ(date.month, c.expected.month);
    EXPECT_EQ(date.day, c.expected.day);
    EXPECT_EQ(fake.console.output, c.output);
  }
}

// A STATFILE that is there but cannot be opened or read is corrupt, never "not found", and the
// line after the dummy date says why.
TEST(ResetDateTest, AFileThatFailsIsCorruptAndSaysWhy) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each gets the fake
    // file system as its argument.
    void (*arrange)(support::FakeFileSystem&);
    std::string cause;
  };
  // Eleven busy attempts use up every try an open gets; with ten, the last try would succeed and
  // the real date would be read.
  const Case cases[] = {
      {"a read error",
       [](support::FakeFileSystem& files) { files.read_errors_after["STATFILE"] = 0; },
       "input/output error: STATFILE"},
      {"held through every attempt",
       [](support::FakeFileSystem& files) { files.busy_attempts["STATFILE"] = 11; },
       "held by another process: STATFILE"},
      {"an open refused",
       [](support::FakeFileSystem& files) {
         // The words "permission denied" in the expected cause answer to EACCES, and the path
         // after them is the one given to this error.
         files.open_errors["STATFILE"] =
             support::SystemError(EACCES, "STATFILE", platform::DosError::kAccessDenied);
       },
       "permission denied: STATFILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::FakePlatform fake;
    // The file holds a good date in 1995, so a year of 80 can come only from the fallback and not
    // from the content. It has to be in place before the fault is arranged on top of it.
    fake.files.files["STATFILE"] = support::MakeStatFile(95, 7, 14);
    c.arrange(fake.files);
    dosenv::Dos dos{fake.services};
    // The year alone tells the two outcomes apart: 95 if the file was read, 80 if it was not.
    EXPECT_EQ(ReadResetDate(dos, "STATFILE").year, 80);
    EXPECT_EQ(fake.console.output,
              FallbackMessage("STATFILE", " is corrupt! Therefore the date for", c.cause));
  }
}

}  // namespace
}  // namespace input
