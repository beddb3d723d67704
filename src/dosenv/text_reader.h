// Reading a DOS text file line by line: a line ends at CR, an LF right after the CR belongs to
// the line end (an LF elsewhere is an ordinary character), and Ctrl-Z or the physical end ends
// the file. A read error counts as the end of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

 private:
  // The next byte without taking it, or -1 at the end of the file.
  int Peek();

  DosFile& file_;
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
};

}  // namespace dosenv
