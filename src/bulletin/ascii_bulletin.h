// The plain-text bulletin <base>.<letter>: 22 lines, CR LF, always 1604 bytes.
#pragma once

#include <string>

#include "bulletin/bulletin_content.h"

namespace bulletin {

inline constexpr std::size_t kAsciiBulletinBytes = 1604;

std::string RenderAsciiBulletin(const BulletinContent& content);

}  // namespace bulletin
