/*
 * Checks the JSON text made from a run's figures, and then the figures file in the setting of a
 * whole run. The first tests fill a RunFigures by hand and pass it to RenderRunFiguresJson, with
 * NameInJson cutting a single name out of the text and iconv giving an independent reading of code
 * page 865. The later ones put a board into the fake file system, hold the output path in an
 * environment variable, call driver::Run and look at the files, the console and the recorded
 * attempts. That variable belongs to the whole process, so its guard clears it when a test ends.
 */
#include "driver/run_figures_json.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "driver/run.h"
#include "support/fake_platform.h"
#include "support/host_files.h"

namespace driver {
namespace {

using support::FakePlatform;

// The JSON text of a name at place 1 of the all-time table, as the file shows it.
std::string NameInJson(const std::string& cp865_name) {
  RunFigures state;
  // The value 1 keeps the place in the table even when the name under test is empty, since a place
  // with neither name nor value is left out. The view carries the length, so a NUL inside the name
  // is not its end.
  state.all_time_top[0] = {.name = std::string_view(cp865_name), .value = 1};
  const std::string json = RenderRunFiguresJson(state);
  const std::string before = "{\"place\": 1, \"name\": ";
  const std::size_t start = json.find(before);
  if (start == std::string::npos) return "(no place 1)";
  // Searched from start on, and dependent on the value following the name directly. What lies
  // between the two markers is the name with its quotes still around it.
  const std::size_t end = json.find(", \"value\": 1}", start);
  return json.substr(start + before.size(), end - start - before.size());
}

// Gives the expected text from the system's own conversion table, so the renderer is not checked
// against a copy of itself.
std::string IconvCp865ToUtf8(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP865");
  // iconv_open reports failure as the value -1 cast to its handle type. The text returned then
  // matches no rendered name, so a system without this code page fails the test visibly.
  if (cd == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) return "(no CP865 in iconv)";
  // iconv needs a pointer to characters that are not const, hence the copy.
  std::string in = bytes;
  // Enough for the one-byte names passed in: a character takes at most four bytes in UTF-8.
  std::string out(16, '\0');
  char* in_ptr = in.data();
  char* out_ptr = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  // iconv lowers out_left by the bytes it writes. A two-byte character leaves 14 of 16, and the
  // string shrinks to 2.
  out.resize(out.size() - out_left);
  return out;
}

TEST(RunFiguresJsonTest, EveryHighByteBecomesTheUtf8ThatIconvMakesOfCodePage865) {
  // The counter is an int because an 8-bit one could never exceed 0xFF and the loop would not end.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    const std::string name(1, static_cast<char>(byte));
    EXPECT_EQ(NameInJson(name), "\"" + IconvCp865ToUtf8(name) + "\"");
  }
}

TEST(RunFiguresJsonTest, NamesAreEscapedControlBytesIncluded) {
  struct Case {
    std::string cp865;
    std::string json;
  } const cases[] = {
      {"Ann Lee", "\"Ann Lee\""},
      {"Bj\x9Brn \x8F"
       "s",
       "\"Bjørn Ås\""},
      {"\x9D\x9B\xAF", "\"Øø¤\""},  // the three bytes where 865 differs from 437
      {"Say \"hi\"", "\"Say \\\"hi\\\"\""},
      {"C:\\BBS", "\"C:\\\\BBS\""},
      {"/slash", "\"/slash\""},
      {std::string("a\0b", 3), "\"a\\u0000b\""},
      {"\x01\x09\x0A\x0D\x1B\x1F", "\"\\u0001\\u0009\\u000a\\u000d\\u001b\\u001f\""},
      {"del\x7F", "\"del\\u007f\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(NameInJson(c.cp865), c.json);
  }
}

// Leaves the all-time table untouched, so it must come out as an empty list, and sets extreme
// totals to pin the subtraction behind the figures since the reset.
TEST(RunFiguresJsonTest, EmptyPlacesAreLeftOutAndFiguresSinceTheResetWrap) {
  RunFigures state;
  state.stamp.today_text = "05/01/00";
  state.stamp.today = dates::CalendarDate{.year = 2000, .month = 1, .day = 5};
  state.stamp.now_text = "04:15:00";
  state.stamp.reset_date_text = "29/02/96";
  state.stamp.reset_date = dates::CalendarDate{.year = 1996, .month = 2, .day = 29};
  state.sysop_mode = model::SysOpMode::TotalsOnly;
  state.period_top[0] = {.name = "", .value = 7};  // an empty name with a value is a user
  // Less the 1 below, the true result is -2147483649, which does not fit in 32 bits. The expected
  // figure is the wrapped one, 2147483647.
  state.totals.ranked_count = INT32_MIN;
  state.totals.ranked_count_at_reset = 1;
  state.totals.online_minutes = -5;
  const std::string json = RenderRunFiguresJson(state);
  // The whole text is compared, so the order of the keys, the indentation and the final line end
  // are fixed as well. The totals and the figures since the reset list their keys in different
  // orders.
  EXPECT_EQ(json,
            "{\n"
            "  \"program\": \"velmoran " VELMORAN_VERSION
            "\",\n"
            "  \"run_time\": \"2000-01-05T04:15:00\",\n"
            "  \"reset_date\": \"1996-02-29\",\n"
            "  \"sysop_option\": \"X\",\n"
            "  \"all_time_top\": [],\n"
            "  \"since_reset_top\": [\n"
            "    {\"place\": 1, \"name\": \"\", \"value\": 7}\n"
            "  ],\n"
            "  \"totals\": {\n"
            "    \"CounterA\": 0,\n"
            "    \"CounterAAtReset\": 0,\n"
            "    \"RankedCount\": -2147483648,\n"
            "    \"RankedCountAtReset\": 1,\n"
            "    \"OnlineMinutes\": -5,\n"
            "    \"OnlineMinutesAtReset\": 0,\n"
            "    \"CounterC\": 0,\n"
            "    \"CounterCAtReset\": 0,\n"
            "    \"CounterB\": 0,\n"
            "    \"CounterBAtReset\": 0\n"
            "  },\n"
            "  \"since_reset\": {\n"
            "    \"RankedCount\": 2147483647,\n"
            "    \"CounterA\": 0,\n"
            "    \"CounterC\": 0,\n"
            "    \"CounterB\": 0,\n"
            "    \"OnlineMinutes\": -5\n"
            "  }\n"
            "}\n");
}

// The dates come with their full years from the stamp, in any century; the stamp's texts, with
// their two digits, are not read.
TEST(RunFiguresJsonTest, TheSysOpOptionLetterAndTheFullYearsOfTheDates) {
  // One date serves as both today and the reset date in each case. The dates run from 1970 to
  // 2100, so a century guessed from two digits would be wrong in at least one of them.
  struct Case {
    model::SysOpMode mode;
    std::optional<dates::CalendarDate> date;
    const char* letter_line;
    // Ends at the T because the case sets no time of day. Without a date the whole value is null,
    // with no time left standing alone.
    const char* run_time_line;
    const char* reset_date_line;
  } const cases[] = {
      {model::SysOpMode::Include, dates::CalendarDate{2026, 12, 21}, "\"sysop_option\": \"S\"",
       "\"run_time\": \"2026-12-21T", "\"reset_date\": \"2026-12-21\""},
      {model::SysOpMode::None, dates::CalendarDate{1978, 12, 31}, "\"sysop_option\": \"N\"",
       "\"run_time\": \"1978-12-31T", "\"reset_date\": \"1978-12-31\""},
      {model::SysOpMode::TotalsOnly, dates::CalendarDate{2077, 1, 1}, "\"sysop_option\": \"X\"",
       "\"run_time\": \"2077-01-01T", "\"reset_date\": \"2077-01-01\""},
      {model::SysOpMode::Include, dates::CalendarDate{1970, 1, 1}, "\"sysop_option\": \"S\"",
       "\"run_time\": \"1970-01-01T", "\"reset_date\": \"1970-01-01\""},
      {model::SysOpMode::Include, dates::CalendarDate{2100, 3, 1}, "\"sysop_option\": \"S\"",
       "\"run_time\": \"2100-03-01T", "\"reset_date\": \"2100-03-01\""},
      // A blank date is no date at all.
      {model::SysOpMode::Include, std::nullopt, "\"sysop_option\": \"S\"", "\"run_time\": null,",
       "\"reset_date\": null,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run_time_line);
    RunFigures state;
    state.sysop_mode = c.mode;
    // The same text in each case, and a date that none of the cases expects, so reading it by
    // mistake would show.
    state.stamp.today_text = "01/01/80";  // two digits that say nothing of the century
    state.stamp.reset_date_text = "01/01/80";
    state.stamp.today = c.date;
    state.stamp.reset_date = c.date;
    const std::string json = RenderRunFiguresJson(state);
    EXPECT_NE(json.find(c.letter_line), std::string::npos) << json;
    EXPECT_NE(json.find(c.run_time_line), std::string::npos) << json;
    EXPECT_NE(json.find(c.reset_date_line), std::string::npos) << json;
  }
}

// A board that runs to its end, in the fake file system.
void PutBoard(FakePlatform& fake) {
  // The folder given here, D\, is the one under which STATFILE and USERS.DAT are placed below; the
  // two must stay in step.
  fake.files.files["K.CFG"] = support::MakeHostConfig(10, "D\\");
  // The arguments are year since 1900, month and day of the reset: 96, 3, 1 is 1 March 1996.
  fake.files.files["D\\STATFILE"] = support::MakeStatFile(96, 3, 1);
  // Ann Lee is the only user given a ranked count, which makes her place 1 with the value 5.
  fake.files.files["D\\USERS.DAT"] =
      support::MakeUsersFile({{.name = "Sysop"}, {.name = "Ann Lee", .ranked_count = 5}});
  // The language file. A test that wants the run to fail removes this entry again.
  fake.files.files["velmoran.e"] = "Title\r\n";
  // Date and time are fixed so that the run_time text can be compared exactly.
  fake.clock.today = {.year = 2026, .month = 12, .day = 21};
  fake.clock.now = {.hours = 4, .minutes = 15, .seconds = 7};
}

// Sets the variable for the length of a scope, or removes it when given nullptr; an empty string
// does set it, to an empty value. The destructor unsets it and does not bring back an earlier
// value, so two of these must not overlap.
class JsonVariable {
 public:
  explicit JsonVariable(const char* value) {
    if (value) {
      setenv(kRunFiguresVariable, value, 1);
    } else {
      unsetenv(kRunFiguresVariable);
    }
  }
  ~JsonVariable() { unsetenv(kRunFiguresVariable); }
};

const CommandLine kRun{{"K.CFG", "B", "/S"}};

TEST(RunFiguresJsonTest, ANormalRunWritesTheFiguresLastAndSaysSo) {
  JsonVariable json("out/figures.json");
  FakePlatform fake;
  PutBoard(fake);
  ASSERT_EQ(driver::Run(kRun, fake.services), 0);
  const std::string& written = fake.files.files["out/figures.json"];
  EXPECT_NE(written.find("\"run_time\": \"2026-12-21T04:15:07\""), std::string::npos) << written;
  EXPECT_NE(written.find("{\"place\": 1, \"name\": \"Ann Lee\", \"value\": 5}"), std::string::npos);
  const std::string screen = fake.console.output;
  const std::string end =
      "Making ANSI -bulletin : B.GRE\nMaking JSON-figures   : out/figures.json\n";
  // Guards the substr below: with a shorter screen the unsigned subtraction would wrap and substr
  // would throw.
  ASSERT_GE(screen.size(), end.size());
  EXPECT_EQ(screen.substr(screen.size() - end.size()), end);
  EXPECT_EQ(fake.files.attempts.back().operation, "create");
  EXPECT_EQ(fake.files.attempts.back().path, "out/figures.json");
}

TEST(RunFiguresJsonTest, WithoutTheVariableOrAfterAFailureNoFigureFileIsTried) {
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
    JsonVariable json(c.variable);
    FakePlatform fake;
    PutBoard(fake);
    if (!c.language_file) fake.files.files.erase("velmoran.e");
    EXPECT_EQ(driver::Run(kRun, fake.services), c.exit_code);
    EXPECT_EQ(fake.console.output.find("JSON"), std::string::npos);
    // Looks through the attempts on the other files too, so a figures file that was tried and not
    // made would also be noticed.
    for (const auto& attempt : fake.files.attempts) {
      EXPECT_EQ(attempt.path.find(".json"), std::string::npos) << attempt.path;
    }
  }
}

// The three cases fail at different moments: before a create is tried, during the attempts, and at
// the close, when the "Making" line is already on the screen. The old content must survive each of
// them.
TEST(RunFiguresJsonTest, AFigureFileThatCannotBeMadeEndsTheRunWithExitCode1) {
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
    JsonVariable json("figures.json");
    FakePlatform fake;
    PutBoard(fake);
    fake.files.files["figures.json"] = "old";
    if (c.busy) fake.files.busy_attempts["figures.json"] = 11;
    if (c.close_fails) fake.files.close_fails["figures.json"] = true;
    if (c.not_regular) fake.files.not_regular.insert("figures.json");
    EXPECT_EQ(driver::Run(kRun, fake.services), 1);
    const std::string& screen = fake.console.output;
    ASSERT_GE(screen.size(), c.message.size());
    EXPECT_EQ(screen.substr(screen.size() - c.message.size()), c.message);
    EXPECT_EQ(fake.files.files["figures.json"], "old");
    // The failure is the framed message, from its first line end on.
    const std::string failure = c.message.substr(c.message.find("\n\nCannot") + 1);
    // In the disk full case the cut drops the "Making" line with its own line end. In the other
    // two "\n\nCannot" is not found, and npos + 1 wraps to 0, which leaves the whole message.
    EXPECT_EQ(fake.console.Failure(), c.message.find("Making") == 0 ? failure : c.message);
    // None for the refused file, 11 for the one held throughout, and 1 for the full disk, where
    // the create itself succeeds.
    EXPECT_EQ(fake.files.AttemptsOn("figures.json"), c.not_regular ? 0 : c.busy ? 11 : 1);
  }
}

// A clock past 2099 and a STATFILE year byte of 200 (years since 1900): the bulletins show two
// digits, the figures the full year.
TEST(RunFiguresJsonTest, DatesOutsideTheTwoDigitCenturyKeepTheirYear) {
  JsonVariable json("figures.json");
  FakePlatform fake;
  PutBoard(fake);
  fake.clock.today = {.year = 2100, .month = 1, .day = 5};
  fake.files.files["D\\STATFILE"] = support::MakeStatFile(200, 3, 1);
  ASSERT_EQ(driver::Run(kRun, fake.services), 0);
  const std::string& written = fake.files.files["figures.json"];
  EXPECT_NE(written.find("\"run_time\": \"2100-01-05T04:15:07\""), std::string::npos) << written;
  EXPECT_NE(written.find("\"reset_date\": \"2100-03-01\""), std::string::npos) << written;
  // The bulletins put the day first: 05/01/00 is the run's date, 5 January 2100, and 01/03/00 the
  // reset on 1 March 2100.
  EXPECT_NE(fake.files.files["B.E"].find("05/01/00"), std::string::npos);
  EXPECT_NE(fake.files.files["B.E"].find("01/03/00"), std::string::npos);
}

}  // namespace
}  // namespace driver
