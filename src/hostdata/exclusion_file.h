// Reading the exclusion file: the names that must never be ranked, one a line.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace dosenv {
struct Dos;
}
namespace platform {
class Console;
}

namespace hostdata {

inline constexpr std::string_view kDefaultExclusionFile = "VELMORAN.EXC";
inline constexpr std::size_t kExclusionLineCapacity = 255;

// Which file the names came from. A parameter 4 that names no file is remembered, so that the
// run can say so once the screen has been cleared.
struct ExclusionFileChoice {
  bool parameter4_missing = false;  // parameter 4 was given, but no such file exists
  bool default_missing = false;     // VELMORAN.EXC was tried and does not exist either
};

// Parameter 4 when it names an existing file (a wildcard that matches one counts), else
// VELMORAN.EXC in the current directory. A file that does not exist gives no line; one that is
// held is retried like every other open. Hands every line, as read (cut to 255 characters), to
// `add_line`; an empty file gives one empty line. A file that exists but cannot be opened or
// read to its end ends the run (exit code 1): publishing names the SysOp meant to hide is worse
// than publishing nothing.
ExclusionFileChoice ReadExclusionFile(dosenv::Dos& dos, std::optional<std::string_view> parameter4,
                                      const std::function<void(std::string_view line)>& add_line);

// After the banner: "Exclusion file " + parameter 4 + " not found: ..." and an empty line, when
// parameter 4 named no file; nothing otherwise.
void WriteExclusionFileNote(platform::Console& console, std::optional<std::string_view> parameter4,
                            const ExclusionFileChoice& choice);

}  // namespace hostdata
