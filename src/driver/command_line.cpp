// The command line and the usage text.
#include "driver/command_line.h"

#include "platform/console.h"
#include "textutil/fixed_width.h"
#include "textutil/upcase.h"

namespace driver {

std::optional<std::string_view> CommandLine::OptionalParameter(std::size_t number) const {
  if (number == 0 || number > parameters.size()) return std::nullopt;
  return parameters[number - 1];
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine command_line;
  for (int i = 1; i < argc && command_line.parameters.size() < kMaxParameters; ++i) {
    command_line.parameters.emplace_back(argv[i]);
  }
  return command_line;
}

hostdata::SysOpMode ReadSysOpOption(std::string_view parameter3) {
  const textutil::Text255 option = textutil::UpcaseText(textutil::RightStr(parameter3, 1));
  if (option == std::string_view("S")) return hostdata::SysOpMode::Include;
  if (option == std::string_view("X")) return hostdata::SysOpMode::TotalsOnly;
  return hostdata::SysOpMode::None;
}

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
