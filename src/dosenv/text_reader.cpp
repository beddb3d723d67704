// SPDX-License-Identifier: MIT
// DOS text-file line reading.
#include "dosenv/text_reader.h"

#include <cstddef>
#include <utility>

namespace dosenv {
namespace {

// Turns the blocks read from a DosFile into lines. ReadLine and Eof see the file one byte at a
// time through Peek, which calls Fill once the buffer is used up. A Ctrl-Z, the physical end or a
// read error sets ended_, and from then on Peek answers -1. FirstBlock and SkipMark belong before
// the first line, since SkipMark sets position_ outright.
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr int kCtrlZ = 26;

}  // namespace

bool TextReader::Fill() {
  // A block read fills the whole buffer unless the file ends first.
  platform::Result<std::size_t> read = file_.Read(buffer_);
  if (!read || *read == 0) {
    ended_ = true;
    if (!read) failure_ = std::move(read).error();
    return false;
  }
  filled_ = *read;
  position_ = 0;
  return true;
}

std::span<const std::uint8_t> TextReader::FirstBlock() {
  if (filled_ == 0 && !ended_) Fill();
  return std::span<const std::uint8_t>(buffer_.data(), filled_);
}

void TextReader::SkipMark(std::string_view mark) {
  const std::span<const std::uint8_t> first = FirstBlock();
  if (first.size() < mark.size()) return;
  for (std::size_t i = 0; i < mark.size(); ++i) {
    if (first[i] != static_cast<std::uint8_t>(mark[i])) return;
  }
  position_ = mark.size();
}

int TextReader::Peek() {
  if (ended_) return -1;
  if (position_ == filled_ && !Fill()) return -1;
  const int code = buffer_[position_];
  if (code == kCtrlZ) {
    ended_ = true;
    return -1;
  }
  return code;
}

bool TextReader::Eof() { return Peek() < 0; }

std::string TextReader::ReadLine(std::size_t capacity) {
  std::string line;
  for (int code = Peek(); code >= 0; code = Peek()) {
    ++position_;
    if (code == kCarriageReturn) {
      // This Peek may refill the buffer, so a CR that is the last byte of one block still takes
      // the LF that opens the next.
      if (Peek() == kLineFeed) ++position_;
      break;
    }
    if (code == kLineFeed && line_ends_ == LineEnds::kDosOrLinux) break;
    if (line.size() < capacity) line.push_back(static_cast<char>(code));
  }
  return line;
}

}  // namespace dosenv
