// SPDX-License-Identifier: MIT
// Golden-file comparison for byte-exact outputs.
#include "support/golden.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "support/bytes.h"

#ifndef VELMORAN_GOLDEN_DIR
#error "the test target defines VELMORAN_GOLDEN_DIR"
#endif

namespace support {
namespace {

// Compares an output with a file on disk and words the outcome as a gtest assertion.
// MatchesExample and MatchesSnapshot only choose the folder and whether the file may be rewritten;
// MatchesGoldenFile does the work. It compares first and asks for the environment variable only
// after a difference, so an update run leaves matching files untouched. Only the exact value "1"
// asks for an update.
bool UpdateRequested() {
  const char* value = std::getenv("UPDATE_GOLDEN");
  return value != nullptr && std::string_view(value) == "1";
}

// Keeps a file that cannot be opened (nullopt) apart from an empty one, which is a valid expected
// value for an empty output.
std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

::testing::AssertionResult MatchesGoldenFile(const std::string& path, std::string_view actual,
                                             bool rewritable) {
  const std::optional<std::string> expected = ReadWhole(path);
  if (expected && *expected == actual) return ::testing::AssertionSuccess();
  // Comes before the check for a missing file, so that an update run creates a new snapshot by the
  // same path that rewrites an old one.
  if (rewritable && UpdateRequested()) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(actual.data(), static_cast<std::streamsize>(actual.size()));
    // Closing flushes the buffer, so a write error that shows only then is still seen by the test
    // of the stream below.
    file.close();
    if (!file) return ::testing::AssertionFailure() << "UPDATE_GOLDEN=1: cannot write " << path;
    return ::testing::AssertionFailure()
           << "UPDATE_GOLDEN=1 rewrote " << path
           << ": read its diff, commit it, and run the tests again without UPDATE_GOLDEN";
  }
  if (!expected) {
    return ::testing::AssertionFailure() << "missing golden file " << path
                                         << (rewritable ? " (run with UPDATE_GOLDEN=1 to create it)"
                                                        : " (a worked example, written by hand)");
  }
  // Reached only when the file was read and differs, so this result is a failure and its message
  // describes the difference.
  const ::testing::AssertionResult same = SameBytes(actual, *expected);
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << path << ": " << same.message();
  // Tells whoever ran the update why this file is still unchanged.
  if (!rewritable && UpdateRequested()) {
    failure << " (a worked example, which UPDATE_GOLDEN=1 never rewrites)";
  }
  return failure;
}

::testing::AssertionResult MatchesExample(std::string_view name, std::string_view actual) {
  return MatchesGoldenFile(std::string(VELMORAN_GOLDEN_DIR) + "/examples/" + std::string(name),
                           actual, false);
}

std::string SnapshotPath(std::string_view name) {
  return std::string(VELMORAN_GOLDEN_DIR) + "/snapshots/" + std::string(name);
}

::testing::AssertionResult MatchesSnapshot(std::string_view name, std::string_view actual) {
  return MatchesGoldenFile(SnapshotPath(name), actual, true);
}

}  // namespace support
