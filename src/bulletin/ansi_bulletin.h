// The colour bulletin <base>.GR<letter>: 21 lines of 76 columns with ANSI colour sequences
// and code-page box characters, always 2195 bytes.
#pragma once

#include <string>

#include "bulletin/bulletin_content.h"

namespace bulletin {

inline constexpr std::size_t kAnsiBulletinBytes = 2195;

std::string RenderAnsiBulletin(const BulletinContent& content);

}  // namespace bulletin
