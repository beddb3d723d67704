// DOS text-file line reading.
#include "dosenv/text_reader.h"

#include <utility>

namespace dosenv {
namespace {

constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr int kCtrlZ = 26;

}  // namespace

int TextReader::Peek() {
  if (ended_) return -1;
  if (position_ == filled_) {
    platform::Result<std::size_t> read = file_.Read(buffer_);
    if (!read || *read == 0) {
      ended_ = true;
      if (!read) failure_ = std::move(read).error();
      return -1;
    }
    filled_ = *read;
    position_ = 0;
  }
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
      if (Peek() == kLineFeed) ++position_;
      break;
    }
    if (line.size() < capacity) line.push_back(static_cast<char>(code));
  }
  return line;
}

}  // namespace dosenv
