// The stand-in for the text-mode console: write bytes, end a line, clear the screen.
#pragma once

#include <string_view>

namespace platform {

class Console {
 public:
  virtual ~Console() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void EndLine() = 0;
  virtual void ClearScreen() = 0;
};

}  // namespace platform
