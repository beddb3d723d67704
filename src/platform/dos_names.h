// SPDX-License-Identifier: MIT
// DOS name rules on a Linux file system: wildcard matching the way a DOS directory search does
// it, and the mapping of a DOS path (drive letter, backslashes) to a Linux path.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Looks up an environment variable by name; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;

// ASCII letters only: the code-page-865 national letters are not folded in file names.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// True when `name` is an 8.3 name: a base of 1 to 8 characters, at most one dot and an
// extension of 0 to 3 characters.
bool IsShortDosName(std::string_view name);

// A pattern with * or ? matches, without regard to ASCII letter case, only 8.3 names, by the
// 11-character rule of a DOS directory search: "VELMORAN.?" matches VELMORAN and VELMORAN.E but
// not VELMORAN.EN. A pattern without wildcards matches the name equal to it, whatever its form,
// so that a Linux name such as exclusions.txt can still be found.
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

// True when a search with attribute mask `mask` finds an entry with `attributes`: hidden,
// system and directory entries only when the mask names them. The volume-label bit asks for
// nothing more: Linux folders have no label.
bool MatchesAttributeMask(std::uint8_t attributes, std::uint8_t mask);

// "\" becomes "/"; a leading drive "X:" becomes the folder named by VELMORAN_DRIVE_X, and a
// drive without such a folder gives nullopt. Any other path, a Linux one too, passes as it is.
// Nothing is cut: a cut path could name a different file here.
std::optional<std::string> DosPathToLinux(std::string_view path, const EnvLookup& getenv);

}  // namespace platform
