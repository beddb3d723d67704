// SPDX-License-Identifier: MIT
// Console output through stdio, so it stays in order with anything else written to stdout.
// The bytes are code page 865 and pass undecoded. Write errors are not reported: nothing the
// run could do about them would help its bulletins.
#include "platform/posix_console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace platform {
namespace {

constexpr std::string_view kErrorPriority = "<3>";

bool ParseNumber(std::string_view text, std::uint64_t& value) {
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

// True when `journal_stream` ("<device>:<inode>") names the file standard output is: a
// variable inherited from a service that started this run with other output means nothing.
bool StandardOutputIsTheJournal(const std::optional<std::string>& journal_stream) {
  if (!journal_stream) return false;
  const std::string_view value = *journal_stream;
  const std::size_t colon = value.find(':');
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  if (colon == std::string_view::npos || !ParseNumber(value.substr(0, colon), device) ||
      !ParseNumber(value.substr(colon + 1), inode)) {
    return false;
  }
  struct stat st {};
  if (fstat(STDOUT_FILENO, &st) != 0) return false;
  return static_cast<std::uint64_t>(st.st_dev) == device &&
         static_cast<std::uint64_t>(st.st_ino) == inode;
}

bool TerminalKnowsClear(const std::optional<std::string>& term) {
  return term && !term->empty() && *term != "dumb";
}

}  // namespace

PosixConsole::PosixConsole(const ConsoleEnvironment& environment)
    : terminal_knows_clear_(TerminalKnowsClear(environment.term)),
      journal_(StandardOutputIsTheJournal(environment.journal_stream)) {}

void PosixConsole::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  if (at_line_start_ && failing_ && journal_) {
    std::fwrite(kErrorPriority.data(), 1, kErrorPriority.size(), stdout);
  }
  at_line_start_ = false;
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void PosixConsole::EndLine() {
  std::fputc('\n', stdout);
  std::fflush(stdout);
  at_line_start_ = true;
}

void PosixConsole::ClearScreen() {
  if (!terminal_knows_clear_ || isatty(STDOUT_FILENO) == 0) return;
  std::fputs("\x1b[2J\x1b[H", stdout);
  std::fflush(stdout);
}

void PosixConsole::BeginFailure() { failing_ = true; }

}  // namespace platform
