// Byte-for-byte comparison of an output with its expected file in tests/golden/; UPDATE_GOLDEN=1
// in the environment rewrites the file from the output instead.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace support {

// Success when `actual` equals the file `golden_name` under the golden directory. A mismatch
// names the first differing offset and shows hex windows of both sides around it, so escape
// bytes never reach the terminal.
::testing::AssertionResult MatchesGolden(std::string_view golden_name, std::string_view actual);

// Bytes [offset - before, offset + after) of `bytes`, as space-separated hex pairs, the byte at
// `offset` in brackets.
std::string HexWindow(std::string_view bytes, std::size_t offset, std::size_t before = 8,
                      std::size_t after = 8);

}  // namespace support
