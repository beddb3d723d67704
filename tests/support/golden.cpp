// Golden-file comparison for byte-exact outputs.
#include "support/golden.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "support/bytes.h"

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
  const ::testing::AssertionResult same = SameBytes(actual, expected);
  if (same) return same;
  return ::testing::AssertionFailure() << golden_name << ": " << same.message();
}

}  // namespace support
