// SPDX-License-Identifier: MIT
// Looking at byte outputs in a failure message: a hex window instead of raw escape bytes, the
// lines of a DOS text file, and a byte-exact comparison that says where two outputs part.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// Bytes [offset - before, offset + after) of `bytes`, as space-separated hex pairs, the byte at
// `offset` in brackets ("[end]" when the bytes end there).
std::string HexWindow(std::string_view bytes, std::size_t offset, std::size_t before = 8,
                      std::size_t after = 8);

// Success when the two are equal; a mismatch names both sizes and the first differing offset,
// with hex windows of both sides around it.
::testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected);

// The lines of a file whose every line ends in CR LF; a missing last line end is a failure the
// caller sees as a last line holding "<no line end>".
std::vector<std::string> SplitCrLf(std::string_view file);

}  // namespace support
