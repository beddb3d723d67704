// SPDX-License-Identifier: MIT
// Reading the exclusion file: the names that must never be ranked, one a line.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dosenv {
struct Dos;
}
namespace platform {
class Console;
}

namespace input {

inline constexpr std::string_view kDefaultExclusionFile = "VELMORAN.EXC";
inline constexpr std::size_t kExclusionLineCapacity = 255;

// A line in UTF-8 with a character that code page 865 cannot show: no user of the host can
// have that name, so the line excludes nobody, and the run says so.
struct UnusableExclusionLine {
  std::size_t number = 0;  // counted from 1, as an editor counts
  std::string shown;       // the line in code page 865, "?" for each character it cannot show
};

// What the reading has to say once the screen has been cleared: which file the names came from,
// and the lines that are no name.
struct ExclusionFileReading {
  bool parameter4_missing = false;  // parameter 4 was given, but no such file exists
  bool default_missing = false;     // VELMORAN.EXC was tried and does not exist either
  std::vector<UnusableExclusionLine> unusable_lines;
};

// Parameter 4 when it names an existing file (a wildcard that matches one counts), else
// VELMORAN.EXC in the current directory. A file that does not exist gives no line; one that is
// held is retried like every other open. Hands every line (cut to 255 characters) to
// `add_line`; an empty file gives one empty line. A line ends at a CR, at a CR LF, and at an LF
// alone, as a Linux editor ends it.
//
// A SysOp on Linux may save the file in UTF-8, while the host's names are code page 865: a line
// that is UTF-8 and holds a character beyond ASCII is handed on in code page 865; one with a
// character that the code page cannot show is not handed on, but listed in unusable_lines. Every
// other line is handed on as its bytes stand. A UTF-8 byte-order mark at the start is skipped
// before the first line is read, so that line's 255 characters count from after it; a UTF-8
// character that the cut of a line splits is left out.
//
// A file that exists but cannot be opened or read to its end ends the run
// (kExclusionFileUnreadable), a link to nothing among them: publishing names the SysOp meant to
// hide is worse than publishing nothing.
ExclusionFileReading ReadExclusionFile(dosenv::Dos& dos, std::optional<std::string_view> parameter4,
                                       const std::function<void(std::string_view line)>& add_line);

// The web page's file of private names ([web] private_names, a Linux path or a DOS one):
// every line handed to `add_line` by the exclusion file's rules. A file that cannot be opened
// (a missing one too) or read to its end ends the run (kPrivateNamesUnreadable), before anything
// is written: a caller who asked to be left off the page must never be published by a slip.
ExclusionFileReading ReadPrivateNames(dosenv::Dos& dos, std::string_view path,
                                      const std::function<void(std::string_view line)>& add_line);

// After the exclusion file's notes: "Private names file line N: <text> cannot be a user name"
// for each unusable line, and an empty line after them.
void WritePrivateNamesNotes(platform::Console& console, const ExclusionFileReading& reading);

// After the banner, one line each: "Exclusion file " + parameter 4 + " not found: ..." when
// parameter 4 named no file, then "Exclusion file line N: <text> cannot be a user name" for each
// unusable line; an empty line after them. Nothing when there is nothing to say.
void WriteExclusionFileNotes(platform::Console& console, std::optional<std::string_view> parameter4,
                             const ExclusionFileReading& reading);

}  // namespace input
