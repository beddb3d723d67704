// Golden-file comparison for byte-exact outputs.
#include "support/golden.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#ifndef VELMORAN_GOLDEN_DIR
#error "the test target defines VELMORAN_GOLDEN_DIR"
#endif

namespace support {
namespace {

bool UpdateRequested() {
  const char* value = std::getenv("UPDATE_GOLDEN");
  return value != nullptr && std::string_view(value) == "1";
}

std::string GoldenPath(std::string_view golden_name) {
  return std::string(VELMORAN_GOLDEN_DIR) + "/" + std::string(golden_name);
}

}  // namespace

std::string HexWindow(std::string_view bytes, std::size_t offset, std::size_t before,
                      std::size_t after) {
  const std::size_t begin = offset > before ? offset - before : 0;
  const std::size_t end = std::min(bytes.size(), offset + after);
  std::string out;
  for (std::size_t i = begin; i < end; ++i) {
    char pair[8];
    std::snprintf(pair, sizeof pair, i == offset ? "[%02x]" : "%02x",
                  static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
    if (!out.empty()) out += ' ';
    out += pair;
  }
  if (offset >= bytes.size()) out += out.empty() ? "[end]" : " [end]";
  return out;
}

::testing::AssertionResult MatchesGolden(std::string_view golden_name, std::string_view actual) {
  const std::string path = GoldenPath(golden_name);
  if (UpdateRequested()) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(actual.data(), static_cast<std::streamsize>(actual.size()));
    if (!file) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess() << "rewrote " << path;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return ::testing::AssertionFailure()
           << "missing golden file " << path << " (run with UPDATE_GOLDEN=1 to create it)";
  }
  const std::string expected{std::istreambuf_iterator<char>(file),
                             std::istreambuf_iterator<char>()};
  if (expected == actual) return ::testing::AssertionSuccess();

  const auto mismatch =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto offset = static_cast<std::size_t>(mismatch.first - expected.begin());
  std::ostringstream message;
  message << golden_name << ": " << actual.size() << " bytes, expected " << expected.size()
          << "; first difference at offset " << offset
          << "\n  expected: " << HexWindow(expected, offset)
          << "\n  actual:   " << HexWindow(actual, offset);
  return ::testing::AssertionFailure() << message.str();
}

}  // namespace support
