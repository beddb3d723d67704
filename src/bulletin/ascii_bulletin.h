// The plain-text bulletin <base>.<letter>: 22 lines, CR LF, always 1604 bytes.
#pragma once

#include <string>
#include <string_view>

#include "bulletin/bulletin_content.h"

namespace dosenv {
struct Dos;
}

namespace bulletin {

inline constexpr std::size_t kAsciiBulletinBytes = 1604;

std::string RenderAsciiBulletin(const BulletinContent& content);

// Creates <base_name>.<letter> and writes it whole, or ends the run with its message.
void WriteAsciiBulletin(dosenv::Dos& dos, std::string_view base_name, std::string_view letter,
                        const BulletinContent& content);

}  // namespace bulletin
