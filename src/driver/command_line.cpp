// SPDX-License-Identifier: MIT
// The command line, the usage text and the answers to --help and --version.
#include "driver/command_line.h"

#include <array>
#include <initializer_list>

#include "driver/run.h"
#include "platform/console.h"
#include "textutil/fixed_width.h"
#include "textutil/upcase.h"

namespace driver {

// Turns argv into a capped list of parameters and answers what a run asks of it: the parameter at
// a position, the SysOp mode, and whether a lone parameter wants the help, the version or history
// forgotten. Positions count from 1, so 0 or a number past the last gives nullopt here. The two
// readers of a lone parameter decline any other count, which leaves an ordinary command line of
// three or more to the caller. ForgetHistoryDay hands its day on unchecked, and IsCalendarDay is
// the test for such a text.
std::optional<std::string_view> CommandLine::OptionalParameter(std::size_t number) const {
  if (number == 0 || number > parameters.size()) return std::nullopt;
  return parameters[number - 1];
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine command_line;
  // Starts at 1 to leave out the program's name. Parameters beyond kMaxParameters are dropped
  // without a message.
  for (int i = 1; i < argc && command_line.parameters.size() < kMaxParameters; ++i) {
    command_line.parameters.emplace_back(argv[i]);
  }
  return command_line;
}

// The last character decides, in either letter case: "/s", "-S" and "S" all give Include. Any
// other ending, "/N" among them, gives None rather than an error.
model::SysOpMode ReadSysOpOption(std::string_view parameter3) {
  const textutil::Text255 option = textutil::UpcaseText(textutil::RightStr(parameter3, 1));
  if (option == std::string_view("S")) return model::SysOpMode::Include;
  if (option == std::string_view("X")) return model::SysOpMode::TotalsOnly;
  return model::SysOpMode::None;
}

namespace {

void WriteLines(platform::Console& console, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) {
    console.Write(line);
    console.EndLine();
  }
}

// What the usage text leaves out and a SysOp setting up the nightly job needs.
void WriteHelp(platform::Console& console) {
  WriteUsage(console);
  WriteLines(
      console,
      {
          "velmoran makes the TOP-10 bulletins of a KESTRA host: for every language file",
          "VELMORAN.<c> in the current folder, a plain-text bulletin BULLET-filename.<c>",
          "and an ANSI bulletin BULLET-filename.GR<c>.",
          "",
          "Parameters:",
          "  KESTRA-configfile  the host's configuration file, e.g. C:\\BBS\\KESTRA.CFG",
          "  BULLET-filename    the bulletins' path without extension: C:\\BBS\\BULLET",
          "                     gives C:\\BBS\\BULLET.E and C:\\BBS\\BULLET.GRE for VELMORAN.E",
          "  /S, /X or /N       the SysOp option; only its last character counts",
          "  EXCLUSIONFILE      optional: names that are never ranked, one a line, any",
          "                     letter case; when it names no existing file, VELMORAN.EXC",
          "                     in the current folder is read",
          "",
          "A DOS drive letter in a path stands for the folder named by the environment",
          "variable VELMORAN_DRIVE_<letter>, e.g. VELMORAN_DRIVE_C=/srv/dosemu/drive_c.",
          "When VELMORAN_JSON names a file, a run that ends normally also writes its",
          "figures there as JSON.",
          "",
          "Settings (optional): velmoran.toml in the current folder, or the file that",
          "VELMORAN_SETTINGS names, adds TOP lists of other counters, each with",
          "bulletins of its own; with [history] a nightly history (an SQLite database)",
          "and the lists' week, month and year bulletins; with [web] a web page made",
          "from the history. Without it the run makes the bulletins above and nothing",
          "else. Every key is in velmoran.toml(5).",
          "",
          "Exit codes:",
          "  0    the run ended normally: every bulletin was written",
          "  1    the run failed and said why",
          "  2    fewer than three parameters: the usage text was printed",
          "  99   unsuitable environment",
          "  203  out of memory",
          "",
          "velmoran --forget-history-after=YYYY-MM-DD forgets the history's runs after",
          "that day (nights recorded with a wrong clock), with the settings a run reads;",
          "it makes no bulletin and says how many runs it forgot.",
          "",
          "velmoran --version shows the version. More in velmoran(1).",
      });
}

void WriteVersion(platform::Console& console) {
  // VELMORAN_VERSION has to be a string literal, because it is joined to the text before it at
  // compile time.
  WriteLines(console, {"velmoran " VELMORAN_VERSION, kBanner});
}

}  // namespace

// The match is exact, letter case included. True means the answer has been printed; "--help"
// beside a second parameter is no request and gives false.
bool AnswerInformationRequest(const CommandLine& command_line, platform::Console& console) {
  if (command_line.count() != 1) return false;
  const std::string& only = command_line.Parameter(1);
  if (only == "--help") {
    WriteHelp(console);
    return true;
  }
  if (only == "--version") {
    WriteVersion(console);
    return true;
  }
  return false;
}

// Three answers: nullopt when the option is not there, an empty string when it has no day, and
// otherwise the text after the "=". An option ending in "=1996-02-31" gives "1996-02-31" as it
// stands.
std::optional<std::string> ForgetHistoryDay(const CommandLine& command_line) {
  if (command_line.count() != 1) return std::nullopt;
  const std::string_view only = command_line.Parameter(1);
  if (only == kForgetHistoryOption) return std::string();
  // The equality test above must come first: a text that starts with the option is then longer
  // than it, so the index stays inside the view. A longer word that merely begins like the option
  // fails on the missing "=".
  if (!only.starts_with(kForgetHistoryOption) || only[kForgetHistoryOption.size()] != '=') {
    return std::nullopt;
  }
  return std::string(only.substr(kForgetHistoryOption.size() + 1));
}

// Accepts exactly YYYY-MM-DD, zeros included, and just days that exist: "1996-02-29" passes,
// "1996-2-29" and "1996-02-31" do not. Year 0000 is refused.
bool IsCalendarDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int number = 0;
  // Each call starts number afresh, so a field has to be copied out or tested before the next
  // call. After a false it holds a partial value, which the && chains below never look at.
  const auto digits = [&](std::size_t from, std::size_t count) {
    number = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      number = number * 10 + (text[i] - '0');
    }
    return true;
  };
  if (!digits(0, 4) || number == 0) return false;
  const int year = number;
  if (!digits(5, 2) || number < 1 || number > 12) return false;
  const int month = number;
  // 1996 and 2000 are leap years; 1900 is not, since it divides by 100 but not by 400.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month was held to 1 to 12 above, which keeps the index within the table.
  const int last = kDays[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
  return digits(8, 2) && number >= 1 && number <= last;
}

// WriteHelp prints this text first, so a change here shows in the help too. The empty last line is
// what separates the two parts there.
void WriteUsage(platform::Console& console) {
  constexpr std::string_view kUsage[] = {
      "",
      "Use like this : VELMORAN KESTRA-configfile BULLET-filename /{S|N|X]}",
      "",
      "Note that the BULLET-filename MUST be WITHOUT any filename-extension!!",
      "",
      "(Parameter /N -> statistics won't include SysOp-count at all)",
      "(Parameter /S -> statistics will include SysOp-count i both TOP10-listing",
      "                 and total-counts)",
      "(Parameter /X -> statistics will include SysOp-count in total-counts,",
      "                 but not in the TOP10-listing)",
      "",
  };
  for (std::string_view line : kUsage) {
    console.Write(line);
    console.EndLine();
  }
}

}  // namespace driver
