// UTF-8 to code page 865 through iconv, with the first unencodable character named.
// No //TRANSLIT: a SysOp's user name must come out exactly or not at all.
#include "mkboard/cp865.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace mkboard {
namespace {

// The code point of the UTF-8 sequence at the start of text, for the message;
// -1 when the bytes there are no valid UTF-8 at all.
long DecodeOne(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  const unsigned lead = byte(at);
  int extra = 0;
  unsigned long cp = 0;
  if (lead < 0x80) return static_cast<long>(lead);
  if ((lead & 0xE0u) == 0xC0u) {
    extra = 1;
    cp = lead & 0x1Fu;
  } else if ((lead & 0xF0u) == 0xE0u) {
    extra = 2;
    cp = lead & 0x0Fu;
  } else if ((lead & 0xF8u) == 0xF0u) {
    extra = 3;
    cp = lead & 0x07u;
  } else
    return -1;
  for (int i = 1; i <= extra; ++i) {
    const unsigned next = byte(at + static_cast<std::size_t>(i));
    if ((next & 0xC0u) != 0x80u) return -1;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  return static_cast<long>(cp);
}

}  // namespace

EncodeResult EncodeCp865(const std::string& utf8) {
  EncodeResult result;
  iconv_t cd = iconv_open("CP865", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    result.error = "iconv cannot convert UTF-8 to CP865 on this system";
    return result;
  }
  std::string input = utf8;
  std::vector<char> output(input.size() + 1);  // CP865 never needs more bytes than UTF-8
  char* in = input.data();
  std::size_t in_left = input.size();
  char* out = output.data();
  std::size_t out_left = output.size();
  const std::size_t rc = iconv(cd, &in, &in_left, &out, &out_left);
  const int saved_errno = errno;
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) {
    const std::size_t at = input.size() - in_left;
    const long cp = saved_errno == EILSEQ ? DecodeOne(input, at) : -1;
    if (cp < 0) {
      result.error = "is not valid UTF-8 (at byte " + std::to_string(at + 1) + ")";
    } else {
      char code[24];
      std::snprintf(code, sizeof code, "U+%04lX", static_cast<unsigned long>(cp));
      result.error = std::string("has a character code page 865 cannot hold (") + code + ")";
    }
    return result;
  }
  result.ok = true;
  result.bytes.assign(output.data(), output.size() - out_left);
  return result;
}

}  // namespace mkboard
