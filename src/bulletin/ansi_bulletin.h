// The colour bulletin <base>.GR<letter>: 21 lines of 76 columns with ANSI colour sequences
// and code-page box characters, always 2195 bytes.
#pragma once

#include <string>
#include <string_view>

#include "bulletin/bulletin_content.h"

namespace dosenv {
struct Dos;
}

namespace bulletin {

inline constexpr std::size_t kAnsiBulletinBytes = 2195;

std::string RenderAnsiBulletin(const BulletinContent& content);

// Creates <base_name>.GR<letter> and writes it whole, or ends the run with its message.
void WriteAnsiBulletin(dosenv::Dos& dos, std::string_view base_name, std::string_view letter,
                       const BulletinContent& content);

}  // namespace bulletin
