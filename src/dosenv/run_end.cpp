// Ending the run with an exit code.
#include "dosenv/run_end.h"

#include "platform/console.h"

namespace dosenv {

void EndRun(int exit_code) { throw RunEnded{exit_code}; }

void WriteFramed(platform::Console& console, std::string_view message) {
  console.BeginFailure();
  console.EndLine();
  console.Write(message);
  console.EndLine();
  console.EndLine();
}

}  // namespace dosenv
