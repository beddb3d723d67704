// SPDX-License-Identifier: MIT
// The TOP-10 bulletin of one language: its row plan, and that plan in the plain-text and the
// colour skin.
#pragma once

#include <cstddef>
#include <string>

#include "bulletin/bulletin_content.h"
#include "bulletin/row_plan.h"

namespace bulletin {

// Both tables side by side, all-time on the left and since the reset on the right, with the
// total they rank by; then the counters, the online time, and the footer with the run's date
// and time.
RowPlan PlanTopTenBulletin(const BulletinContent& content);

// The plan has the same rows in the same fields whatever the data, so each skin makes it the
// same number of bytes: the plain-text page's 22 lines, and the colour page's 21 lines of 76
// columns with their colour sequences.
inline constexpr std::size_t kAsciiBulletinBytes = 1604;
inline constexpr std::size_t kAnsiBulletinBytes = 2195;

struct TopTenBulletins {
  std::string ascii;  // for <base>.<letter>
  std::string ansi;   // for <base>.GR<letter>
};

// The plan, made once, in both skins.
TopTenBulletins RenderTopTenBulletins(const BulletinContent& content);

}  // namespace bulletin
