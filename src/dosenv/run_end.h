// The one way a step ends the run: EndRun throws RunEnded, caught only by the driver's entry
// and by test harnesses. The exit codes a batch job or cron sees.
#pragma once

#include <string_view>

namespace platform {
class Console;
}

namespace dosenv {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;       // a failure of the run's own
inline constexpr int kExitUsage = 2;         // fewer than three parameters
inline constexpr int kExitEnvironment = 99;  // DOS version, processor or SHARE unsuitable
inline constexpr int kExitHeap = 203;        // the heap cannot supply a block

struct RunEnded {
  int exit_code;
};

[[noreturn]] void EndRun(int exit_code);

// A message that ends the run stands between empty lines: line end, message, two line ends.
// The console takes it as the run's failure (Console::BeginFailure), as every such message.
void WriteFramed(platform::Console& console, std::string_view message);

}  // namespace dosenv
