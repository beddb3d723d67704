// SPDX-License-Identifier: MIT
// The figures' file from the run's side: written last, only when asked for and only by a run
// that ends normally, whole or not at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "driver/run.h"
#include "support/fake_platform.h"
#include "support/host_files.h"

namespace driver {
namespace {

using support::FakePlatform;

// A board that runs to its end, in the fake file system.
void PutBoard(FakePlatform& fake) {
  fake.files.files["K.CFG"] = support::MakeHostConfig(10, "D\\");
  fake.files.files["D\\STATFILE"] = support::MakeStatFile(96, 3, 1);
  fake.files.files["D\\USERS.DAT"] =
      support::MakeUsersFile({{.name = "Sysop"}, {.name = "Ann Lee", .ranked_count = 5}});
  fake.files.files["velmoran.e"] = "Title\r\n";
  fake.clock.today = {.year = 2026, .month = 12, .day = 21};
  fake.clock.now = {.hours = 4, .minutes = 15, .seconds = 7};
}

// The options of a run whose environment holds VELMORAN_JSON=`value` (nullptr: unset).
RunOptions JsonVariable(const char* value) {
  return ReadRunOptions([value](std::string_view name) -> std::optional<std::string> {
    if (name != kRunFiguresVariable || value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

const CommandLine kRun{{"K.CFG", "B", "/S"}};

TEST(FiguresFileTest, ANormalRunWritesTheFiguresLastAndSaysSo) {
  const RunOptions json = JsonVariable("out/figures.json");
  FakePlatform fake;
  PutBoard(fake);
  ASSERT_EQ(driver::Run(kRun, fake.services, json), 0);
  const std::string& written = fake.files.files["out/figures.json"];
  EXPECT_NE(written.find("\"run_time\": \"2026-12-21T04:15:07\""), std::string::npos) << written;
  EXPECT_NE(written.find("{\"place\": 1, \"name\": \"Ann Lee\", \"value\": 5}"), std::string::npos);
  const std::string screen = fake.console.output;
  const std::string end =
      "Making ANSI -bulletin : B.GRE\nMaking JSON-figures   : out/figures.json\n";
  ASSERT_GE(screen.size(), end.size());
  EXPECT_EQ(screen.substr(screen.size() - end.size()), end);
  EXPECT_EQ(fake.files.attempts.back().operation, "create");
  EXPECT_EQ(fake.files.attempts.back().path, "out/figures.json");
}

TEST(FiguresFileTest, WithoutTheVariableOrAfterAFailureNoFigureFileIsTried) {
  struct Case {
    const char* name;
    const char* variable;
    bool language_file;
    int exit_code;
  } const cases[] = {
      {"unset", nullptr, true, 0},
      {"empty", "", true, 0},
      {"the run fails: no language file", "figures.json", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunOptions json = JsonVariable(c.variable);
    FakePlatform fake;
    PutBoard(fake);
    if (!c.language_file) fake.files.files.erase("velmoran.e");
    EXPECT_EQ(driver::Run(kRun, fake.services, json), c.exit_code);
    EXPECT_EQ(fake.console.output.find("JSON"), std::string::npos);
    for (const auto& attempt : fake.files.attempts) {
      EXPECT_EQ(attempt.path.find(".json"), std::string::npos) << attempt.path;
    }
  }
}

TEST(FiguresFileTest, AFigureFileThatCannotBeMadeEndsTheRunWithExitCode1) {
  struct Case {
    const char* name;
    bool busy;
    bool close_fails;
    std::string message;
    bool not_regular = false;  // a device, /dev/stdout: refused before any create
  } const cases[] = {
      {"held through every attempt", true, false,
       "\nCannot create JSON-figures: figures.json\n"
       "  (held by another process: figures.json)\n\n"},
      {"disk full", false, true,
       "Making JSON-figures   : figures.json\n\nCannot write JSON-figures: figures.json\n"
       "  (no space left on device: figures.json)\n\n"},
      {"not a regular file", false, false,
       "\nCannot create JSON-figures: figures.json\n"
       "  (not a regular file: figures.json)\n\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunOptions json = JsonVariable("figures.json");
    FakePlatform fake;
    PutBoard(fake);
    fake.files.files["figures.json"] = "old";
    if (c.busy) fake.files.busy_attempts["figures.json"] = 11;
    if (c.close_fails) fake.files.close_fails["figures.json"] = true;
    if (c.not_regular) fake.files.not_regular.insert("figures.json");
    EXPECT_EQ(driver::Run(kRun, fake.services, json), 1);
    const std::string& screen = fake.console.output;
    ASSERT_GE(screen.size(), c.message.size());
    EXPECT_EQ(screen.substr(screen.size() - c.message.size()), c.message);
    EXPECT_EQ(fake.files.files["figures.json"], "old");
    // The failure is the framed message, from its first line end on.
    const std::string failure = c.message.substr(c.message.find("\n\nCannot") + 1);
    EXPECT_EQ(fake.console.Failure(), c.message.find("Making") == 0 ? failure : c.message);
    EXPECT_EQ(fake.files.AttemptsOn("figures.json"), c.not_regular ? 0 : c.busy ? 11 : 1);
  }
}

// The environment is read once, by the program's entry, into the options: a run given none
// writes no figures, whatever the process environment holds.
TEST(FiguresFileTest, TheRunAsksTheEnvironmentNothing) {
  setenv(kRunFiguresVariable, "figures.json", 1);
  FakePlatform fake;
  PutBoard(fake);
  const int exit_code = driver::Run(kRun, fake.services);
  unsetenv(kRunFiguresVariable);
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(fake.files.files.count("figures.json"), 0U);
  EXPECT_EQ(fake.console.output.find("JSON"), std::string::npos);
}

// A clock past 2099 and a STATFILE year byte of 200 (years since 1900): the bulletins show two
// digits, the figures the full year.
TEST(FiguresFileTest, DatesOutsideTheTwoDigitCenturyKeepTheirYear) {
  const RunOptions json = JsonVariable("figures.json");
  FakePlatform fake;
  PutBoard(fake);
  fake.clock.today = {.year = 2100, .month = 1, .day = 5};
  fake.files.files["D\\STATFILE"] = support::MakeStatFile(200, 3, 1);
  ASSERT_EQ(driver::Run(kRun, fake.services, json), 0);
  const std::string& written = fake.files.files["figures.json"];
  EXPECT_NE(written.find("\"run_time\": \"2100-01-05T04:15:07\""), std::string::npos) << written;
  EXPECT_NE(written.find("\"reset_date\": \"2100-03-01\""), std::string::npos) << written;
  EXPECT_NE(fake.files.files["B.E"].find("05/01/00"), std::string::npos);
  EXPECT_NE(fake.files.files["B.E"].find("01/03/00"), std::string::npos);
}

}  // namespace
}  // namespace driver
