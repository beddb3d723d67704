// SPDX-License-Identifier: MIT
// The optional settings file in TOML: velmoran.toml in the current folder, or the file that
// VELMORAN_SETTINGS names. It names the TOP lists made beside the run's own bulletins; every key
// is described in velmoran.toml(5).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/top_list.h"

namespace dosenv {
struct Dos;
}

namespace input {

inline constexpr const char* kSettingsVariable = "VELMORAN_SETTINGS";
inline constexpr std::string_view kSettingsFileName = "velmoran.toml";

// What is wrong with a settings file, and where: lines and columns from 1.
struct SettingsError {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::string what;
};

// "line L column C: <what>", which the stop kSettingsFileFaulty shows after the file's path.
std::string SettingsErrorPlace(const SettingsError& error);

// Tells whether two bulletin base names name one file (FileSystem::SameFileKey); nullopt when a
// name names no place, which the bulletin's own create then reports. Names spelt alike (in
// either letter case, \ or /) are one name whatever their keys.
using BulletinKey = std::function<std::optional<std::string>(std::string_view)>;

// The settings in `text` (UTF-8), read from `path`. `own_bulletin` is parameter 2, which no list
// may share; nullopt for a request that makes no bulletins (--forget-history-after), which
// checks the lists' names against one another only.
std::variant<model::Settings, SettingsError> ParseSettings(
    std::string_view text, std::string_view path, std::optional<std::string_view> own_bulletin,
    const BulletinKey& key_of);

// The file `named` names (VELMORAN_SETTINGS; it must be there), else velmoran.toml of the
// current folder when there is one; nullopt when there is neither. Ends the run with the stop
// kSettingsFileUnreadable (the path, the system's cause) when the file cannot be read, or
// kSettingsFileFaulty (the path, SettingsErrorPlace) when it holds a fault.
std::optional<model::Settings> ReadSettings(dosenv::Dos& dos,
                                            const std::optional<std::string>& named,
                                            std::optional<std::string_view> own_bulletin);

}  // namespace input
