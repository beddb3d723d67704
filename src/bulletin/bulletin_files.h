// Writing one language's two bulletins: <base>.<letter>, then <base>.GR<letter>.
#pragma once

#include <string_view>

#include "bulletin/bulletin_content.h"

namespace dosenv {
struct Dos;
}

namespace bulletin {

// Writes the ASCII bulletin, then the ANSI bulletin, each whole, or ends the run (exit code 1)
// with its message when one cannot be created or written.
void WriteBulletins(dosenv::Dos& dos, std::string_view base_name, std::string_view letter,
                    const BulletinContent& content);

}  // namespace bulletin
