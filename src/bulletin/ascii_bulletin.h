// SPDX-License-Identifier: MIT
// The plain-text skin: a row plan as lines of blank-filled fields, each ended by CR LF, with no
// colour or box character of its own.
#pragma once

#include <string>

#include "bulletin/row_plan.h"

namespace bulletin {

std::string RenderAscii(const RowPlan& plan);

}  // namespace bulletin
