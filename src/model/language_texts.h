// SPDX-License-Identifier: MIT
// The ten lines of one language file, as the input reads them and the renderers show them.
#pragma once

#include <array>
#include <cstddef>

#include "textutil/text.h"

namespace model {

// L1 to L10 of a language file (index 0 is L1), each cut to its capacity.
inline constexpr std::size_t kLanguageLines = 10;
inline constexpr std::size_t kLanguageLineCapacity = 80;
using LanguageLine = textutil::Text<kLanguageLineCapacity>;
using LanguageTexts = std::array<LanguageLine, kLanguageLines>;

}  // namespace model
