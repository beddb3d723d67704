// Reading a DOS text file line by line: a line ends at CR, an LF right after the CR belongs to
// the line end (an LF elsewhere is an ordinary character), and Ctrl-Z or the physical end ends
// the file. A read error ends the reading too, but is told apart: Failed(), and error() says
// why.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "dosenv/shared_open.h"

namespace dosenv {

class TextReader {
 public:
  explicit TextReader(DosFile& file) : file_(file) {}

  // The next line's first `capacity` characters; the rest of the line is skipped. Past the end
  // of the file every line is empty.
  std::string ReadLine(std::size_t capacity);
  // True at the physical end or at a Ctrl-Z.
  bool Eof();
  // True when the reading ended at a read error rather than at the end of the file; the lines
  // read before it are whole, the rest is missing.
  bool Failed() const { return failure_.has_value(); }
  // Why the reading failed; only after Failed().
  const platform::FileError& error() const { return failure_.value(); }

 private:
  // The next byte without taking it, or -1 at the end of the file.
  int Peek();

  DosFile& file_;
  static constexpr std::size_t kBufferBytes = 4096;
  std::array<std::uint8_t, kBufferBytes> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  std::optional<platform::FileError> failure_;
};

}  // namespace dosenv
