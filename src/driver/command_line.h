// SPDX-License-Identifier: MIT
// The command line: parameters, the SysOp option, the usage text and the two requests for
// information (--help, --version) that stand in for a run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/sysop_mode.h"

namespace platform {
class Console;
}

namespace driver {

inline constexpr std::size_t kMaxParameters = 4;  // later ones are ignored

struct CommandLine {
  std::vector<std::string> parameters;  // 1 to 4 are at index 0 to 3

  std::size_t count() const { return parameters.size(); }
  const std::string& Parameter(std::size_t number) const { return parameters.at(number - 1); }
  std::optional<std::string_view> OptionalParameter(std::size_t number) const;
};

// Each argument the shell passed is one parameter (a quoted one with blanks stays whole).
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The last character of parameter 3, upper-cased: S includes the SysOp, X totals only, anything
// else (N included) leaves the SysOp out.
model::SysOpMode ReadSysOpOption(std::string_view parameter3);

void WriteUsage(platform::Console& console);

// "--help" or "--version" as the one and only parameter: the help text or the version is
// written and the caller ends with exit code 0 without a run. Any other command line, these
// words among others included, is a run (or the usage text) as ever.
bool AnswerInformationRequest(const CommandLine& command_line, platform::Console& console);

inline constexpr std::string_view kForgetHistoryOption = "--forget-history-after";

// "--forget-history-after=DAY" as the one and only parameter (or the option alone, which names
// no day): the day as given, for IsCalendarDay to judge. nullopt for any other command line.
std::optional<std::string> ForgetHistoryDay(const CommandLine& command_line);

// True for a day of the calendar written YYYY-MM-DD, from 0001-01-01 to 9999-12-31.
bool IsCalendarDay(std::string_view text);

}  // namespace driver
