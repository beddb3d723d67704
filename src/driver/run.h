// The run: start-up checks, then every step once, in order.
#pragma once

#include "driver/command_line.h"
#include "platform/platform.h"

namespace driver {

inline constexpr const char* kProductText = "Dravento v2.01";
inline constexpr const char* kBanner =
    "Dravento v2.01, Copyright (C) 2026 the Velmoran developers, Linux edition";

// Runs the whole job and returns the exit code; every stop of a step ends up here.
int Run(const CommandLine& command_line, platform::Platform& platform);

// The program's entry on Linux.
int Main(int argc, const char* const* argv);

}  // namespace driver
