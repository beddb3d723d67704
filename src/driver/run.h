// SPDX-License-Identifier: MIT
// The run: start-up checks, then every step once, in order.
#pragma once

#include <optional>
#include <string>

#include "driver/command_line.h"
#include "platform/dos_names.h"
#include "platform/platform.h"

namespace driver {

inline constexpr const char* kProductText = "Dravento v2.01";
inline constexpr const char* kBanner =
    "Dravento v2.01, Copyright (C) 2026 the Velmoran developers, Linux edition";

inline constexpr const char* kRunFiguresVariable = "VELMORAN_JSON";

// What the environment asks of the run, read once at its start.
struct RunOptions {
  // The file VELMORAN_JSON names, where a run that ends normally writes its figures as JSON;
  // nullopt when the variable is unset or empty.
  std::optional<std::string> figures_path;
  // The file VELMORAN_SETTINGS names, read instead of velmoran.toml of the current folder;
  // nullopt when the variable is unset or empty.
  std::optional<std::string> settings_path;
};

RunOptions ReadRunOptions(const platform::EnvLookup& getenv);

// Runs the whole job and returns the exit code; every stop of a step ends up here.
int Run(const CommandLine& command_line, platform::Platform& platform,
        const RunOptions& options = {});

// The program's entry on Linux: the only place that asks the environment for the run's options.
int Main(int argc, const char* const* argv);

}  // namespace driver
