// SPDX-License-Identifier: MIT
// The stand-in for the text-mode console: write bytes, end a line, clear the screen, and mark
// the start of the message with which a run fails.
#pragma once

#include <string_view>

namespace platform {

class Console {
 public:
  virtual ~Console() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void EndLine() = 0;
  virtual void ClearScreen() = 0;
  // The run is failing: every line from here to its end belongs to the failure message. The
  // bytes stay the same; a log that keeps a priority per line (the journal) files them as
  // errors. A line already begun when this is called stays as it began.
  virtual void BeginFailure() = 0;
};

}  // namespace platform
