// UTF-8 to code page 865, the host's character set, through iconv.
// A character the code page cannot hold is reported, never replaced.
#pragma once

#include <string>

namespace mkboard {

struct EncodeResult {
  bool ok = false;
  std::string bytes;  // the CP865 bytes when ok
  std::string error;  // why not, naming the offending character, when not ok
};

EncodeResult EncodeCp865(const std::string& utf8);

}  // namespace mkboard
