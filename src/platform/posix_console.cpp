// Console output through stdio, so it stays in order with anything else written to stdout.
// The bytes are code page 865 and pass undecoded.
#include "platform/posix_console.h"

#include <unistd.h>

#include <cstdio>

namespace platform {

void PosixConsole::Write(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void PosixConsole::EndLine() {
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void PosixConsole::ClearScreen() {
  if (isatty(STDOUT_FILENO) == 0) return;
  std::fputs("\x1b[2J\x1b[H", stdout);
  std::fflush(stdout);
}

}  // namespace platform
