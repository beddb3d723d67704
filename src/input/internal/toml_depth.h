// SPDX-License-Identifier: MIT
// How deep the keys of a TOML text nest, found before the parser sees it: toml++ builds one
// table per dotted part, by means that a key of some hundred thousand parts takes the process
// down with the stack, where no error of its own can come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace input::internal {

// Where a key or table header begins that nests deeper than `max_depth` tables: a header
// [a.b.c] is 3 deep, a key d.e = 1 under it 5, a key inside an inline table as deep as the
// table's key and its own parts. Lines and columns from 1, columns in characters, as the parser
// counts them.
struct TooDeep {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  bool header = false;  // a table header, else a key
};

// The first key or header of `text` too deep, or nullopt. Strings, comments and values are
// passed over as TOML writes them; a text that is no TOML is left to the parser to refuse, but
// its keys are counted as far as they go, so that no deep one passes.
std::optional<TooDeep> FindTooDeepKey(std::string_view text, std::size_t max_depth);

}  // namespace input::internal
