// SPDX-License-Identifier: MIT
// Wires the POSIX services together; the only place that reads the process environment.
#include "platform/posix_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
namespace {

// A descriptor that reads as empty or swallows writes, for standard descriptor `fd`; -1 when
// none can be had.
int Placeholder(int fd) {
  const int null_fd = open("/dev/null", (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_NOCTTY);
  if (null_fd >= 0) return null_fd;
  // A pipe with its other end closed: reading gives end of file, writing fails (SIGPIPE is
  // ignored), as good as /dev/null for a console nobody reads.
  int ends[2];
  if (pipe(ends) != 0) return -1;
  const bool reads = fd == STDIN_FILENO;
  close(ends[reads ? 1 : 0]);
  return ends[reads ? 0 : 1];
}

}  // namespace

std::optional<std::string> EnvironmentVariable(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lower ones are open by now, so the new descriptor is fd itself or a higher one.
    const int placeholder = Placeholder(fd);
    if (placeholder < 0 || placeholder == fd) continue;
    dup2(placeholder, fd);
    close(placeholder);
  }
}

PosixPlatform::PosixPlatform()
    : files_(EnvironmentVariable),
      console_(ConsoleEnvironment{.term = EnvironmentVariable("TERM"),
                                  .journal_stream = EnvironmentVariable("JOURNAL_STREAM")}),
      services_{files_, clock_, interrupts_, console_, memory_} {}

}  // namespace platform
