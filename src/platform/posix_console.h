// SPDX-License-Identifier: MIT
// The text-mode console on Linux: the program's bytes go to standard output unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace platform {

// What the environment says about standard output, read once when the run starts.
struct ConsoleEnvironment {
  std::optional<std::string> term;  // TERM
  // JOURNAL_STREAM: "<device>:<inode>" of the stream systemd connected to the journal.
  std::optional<std::string> journal_stream;
};

// Best effort: a console nobody reads any more (a pipe whose reader has gone, a full log disk)
// never stops the run; the bulletins matter, not the progress lines.
class PosixConsole : public Console {
 public:
  PosixConsole() : PosixConsole(ConsoleEnvironment{}) {}
  explicit PosixConsole(const ConsoleEnvironment& environment);

  void Write(std::string_view bytes) override;
  void EndLine() override;  // "\n", then flushes so a cron log shows each line as it ends
  // Only on a terminal that knows the sequence (TERM set and not "dumb"): a redirected log gets
  // no escape sequences.
  void ClearScreen() override;
  // When standard output is the journal, each line of the failure that holds bytes starts with
  // "<3>", the error priority of sd-daemon(3); anywhere else nothing changes.
  void BeginFailure() override;

 private:
  bool terminal_knows_clear_ = false;
  bool journal_ = false;
  bool failing_ = false;
  bool at_line_start_ = true;
};

}  // namespace platform
