// The text-mode console on Linux: the program's bytes go to standard output unchanged.
#pragma once

#include <string_view>

#include "platform/console.h"

namespace platform {

class PosixConsole : public Console {
 public:
  void Write(std::string_view bytes) override;
  void EndLine() override;  // "\n", then flushes so a cron log shows each line as it ends
  // Only on a terminal: a redirected log gets no escape sequences.
  void ClearScreen() override;
};

}  // namespace platform
