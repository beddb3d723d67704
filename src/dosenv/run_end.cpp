// Ending the run with a stop.
#include "dosenv/run_end.h"

#include <utility>

namespace dosenv {

void EndRun(StopKind kind, std::string file, platform::FileError cause) {
  throw Stop{.kind = kind, .file = std::move(file), .cause = std::move(cause), .where = {}};
}

void EndRun(Stop stop) { throw std::move(stop); }

}  // namespace dosenv
