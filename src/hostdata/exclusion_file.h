// Reading the exclusion file: the names that must never be ranked, one a line.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace dosenv {
struct Dos;
}

namespace hostdata {

inline constexpr std::string_view kDefaultExclusionFile = "VELMORAN.EXC";
inline constexpr std::size_t kExclusionLineCapacity = 255;

// Parameter 4 when it names an existing file, else VELMORAN.EXC in the current directory. One
// attempt; a file that cannot be opened gives no line, silently. Hands every line, as read (cut
// to 255 characters), to `add_line`; an empty file gives one empty line.
void ReadExclusionFile(dosenv::Dos& dos, std::optional<std::string_view> parameter4,
                       const std::function<void(std::string_view line)>& add_line);

}  // namespace hostdata
