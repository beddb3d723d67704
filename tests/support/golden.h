// SPDX-License-Identifier: MIT
// Byte-for-byte comparison of an output with its expected file under tests/golden/. The worked
// examples (examples/) are written by hand and never rewritten; the regression snapshots
// (snapshots/) record what the program writes today, and UPDATE_GOLDEN=1 in the environment
// rewrites one that differs, failing all the same, so that an update run never passes unread.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace support {

// Success when `actual` equals the worked example `name` under tests/golden/examples/. A
// mismatch names the first differing offset and shows hex windows of both sides around it
// (SameBytes), so escape bytes never reach the terminal.
::testing::AssertionResult MatchesExample(std::string_view name, std::string_view actual);

// As MatchesExample, for the snapshot `name` under tests/golden/snapshots/; with UPDATE_GOLDEN=1
// a snapshot that differs (or is missing) is rewritten from `actual`, and the assertion fails,
// naming it.
::testing::AssertionResult MatchesSnapshot(std::string_view name, std::string_view actual);

// The path of the snapshot `name`, for a test that reads it as an expected value.
std::string SnapshotPath(std::string_view name);

// The comparison itself, on the file at `path`; `rewritable` whether UPDATE_GOLDEN=1 may
// rewrite it.
::testing::AssertionResult MatchesGoldenFile(const std::string& path, std::string_view actual,
                                             bool rewritable);

}  // namespace support
