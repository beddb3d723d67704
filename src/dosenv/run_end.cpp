// SPDX-License-Identifier: MIT
// Ending the run with a stop.
#include "dosenv/run_end.h"

#include <utility>

namespace dosenv {

void EndRun(StopKind kind, std::string file, std::optional<platform::FileError> cause,
            std::string where) {
  throw Stop{
      .kind = kind, .file = std::move(file), .cause = std::move(cause), .where = std::move(where)};
}

}  // namespace dosenv
