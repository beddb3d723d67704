// SPDX-License-Identifier: MIT
// Bulletins as a standalone HTML page: each in a monospace <pre> on black, as the callers'
// terminals show it (web/ansi_html.h draws them).
#pragma once

#include <string>
#include <vector>

namespace view {

struct Bulletin {
  std::string title;  // shown as the page title, e.g. the file name
  std::string cp865;  // the file's bytes
};

// One page, one <pre> block per bulletin, in the order given; with more than one, each block
// is headed by its title.
std::string BulletinsToHtml(const std::vector<Bulletin>& bulletins);

}  // namespace view
