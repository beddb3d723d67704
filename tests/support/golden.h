// Byte-for-byte comparison of an output with its expected file in tests/golden/; UPDATE_GOLDEN=1
// in the environment rewrites the file from the output instead.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

namespace support {

// Success when `actual` equals the file `golden_name` under the golden directory. A mismatch
// names the first differing offset and shows hex windows of both sides around it (SameBytes),
// so escape bytes never reach the terminal.
::testing::AssertionResult MatchesGolden(std::string_view golden_name, std::string_view actual);

}  // namespace support
