// SPDX-License-Identifier: MIT
// velmoran: TOP-10 bulletins from a bulletin-board host's user file.
#include <csignal>

#include "driver/run.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  platform::OpenClosedStandardDescriptors();
  // A file-size limit (ulimit -f) then makes a write fail with EFBIG, an ordinary write error
  // that keeps the old bulletin, instead of killing the run and leaving its temporary file.
  std::signal(SIGXFSZ, SIG_IGN);
  // The console is best effort: a standard output whose reader has gone (a pipe into head, a
  // log pipe that died) makes its writes fail, and the run goes on to its own exit code.
  std::signal(SIGPIPE, SIG_IGN);
  return driver::Main(argc, argv);
}
