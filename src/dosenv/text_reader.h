// SPDX-License-Identifier: MIT
// Reading a DOS text file line by line: a line ends at CR, an LF right after the CR belongs to
// the line end (an LF elsewhere is an ordinary character), and Ctrl-Z or the physical end ends
// the file. A read error ends the reading too, but is told apart: Failed(), and error() says
// why.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dosenv/shared_open.h"

namespace dosenv {

// What ends a line besides a CR (with the LF right after it).
enum class LineEnds : std::uint8_t {
  kDos,         // nothing: an LF alone is a character of the line
  kDosOrLinux,  // an LF alone too, as a file saved by a Linux editor ends its lines
};

class TextReader {
 public:
  // The bytes of the file's first block: all of a smaller file.
  static constexpr std::size_t kFirstBlockBytes = 4096;

  explicit TextReader(DosFile& file, LineEnds line_ends = LineEnds::kDos)
      : file_(file), line_ends_(line_ends) {}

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
  // Before the first line is read: the file's first kFirstBlockBytes bytes as they are, Ctrl-Z
  // and what follows it included, for a caller that must tell a text from a binary file. Empty
  // for an empty file and after a read error (Failed()).
  std::span<const std::uint8_t> FirstBlock();
  // Before the first line is read: when the file starts with `mark` (a byte-order mark), takes
  // it, so that the first line starts, and is cut, after it.
  void SkipMark(std::string_view mark);

 private:
  // The next byte without taking it, or -1 at the end of the file.
  int Peek();

  // Fills the buffer from the file; false at the end of the file or at a read error.
  bool Fill();

  DosFile& file_;
  LineEnds line_ends_;
  std::array<std::uint8_t, kFirstBlockBytes> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  std::optional<platform::FileError> failure_;
};

}  // namespace dosenv
