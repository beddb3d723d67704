// SPDX-License-Identifier: MIT
// The colour skin: a row plan on a cleared screen, drawn in a double-lined box of code-page box
// characters in fixed ANSI colours, each line ended by CR LF.
#pragma once

#include <string>

#include "bulletin/row_plan.h"

namespace bulletin {

std::string RenderAnsi(const RowPlan& plan);

}  // namespace bulletin
