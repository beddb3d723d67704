// velmoran: TOP-10 bulletins from a bulletin-board host's user file.
#include <csignal>

#include "driver/run.h"

int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) then makes a write fail with EFBIG, an ordinary write error
  // that keeps the old bulletin, instead of killing the run and leaving its temporary file.
  std::signal(SIGXFSZ, SIG_IGN);
  return driver::Main(argc, argv);
}
